// The image effects panel: its start state, opening and hiding, the options and the angle slider, and the
// Image Mode page's options.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "pipeline_fixture.h"

namespace {

using vp::image_fx;

// Each test in this file runs on the window only after the base fixture's SetUp and then start()
// have run.
struct EffectsPanel : PipelineFixture {
    void SetUp() override {
        PipelineFixture::SetUp();
        start();
    }
    // A key typed into a control's widget.
    static void type_key(tk::Control* c, int key, const QString& text) {
        // Only a key press is sent, with no release; sendEvent delivers it synchronously, so the
        // panel's reaction can be checked as soon as type_key returns.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(c->widget(), &press);
    }
};

// At start the slider is enabled at its minimum of 1 in the range 1 to 359. The label reads "1
// Deg." with no leading space, unlike the " %1 Deg." that the slider's handler writes in
// SliderSetsTheAngleAndItsLabel.
TEST_F(EffectsPanel, StartsHiddenWithNormalSelectedAndTheSliderEnabled) {
    EXPECT_FALSE(win->m8->visible());
    EXPECT_TRUE(win->none->value());
    EXPECT_FALSE(win->hflip->value() || win->vflip->value() || win->r_rot->value());
    EXPECT_TRUE(win->rot->enabled());
    EXPECT_EQ(win->rot->value(), 1);
    EXPECT_EQ(win->rot->min(), 1);
    EXPECT_EQ(win->rot->max(), 359);
    EXPECT_EQ(win->Label20->caption(), "1 Deg.");
    EXPECT_EQ(win->Label23->caption(), "The effects apply to the source image only.");
    EXPECT_EQ(win->st.imaging.fx, image_fx::fx_normal);
    EXPECT_EQ(win->m8->width(), 4815);
    EXPECT_EQ(win->m8->height(), 1125);
}

TEST_F(EffectsPanel, MenuAndPaletteButtonOpenItAndHideOrEscClosesIt) {
    // The panel is moved to (0, 0) first, so the later check at (1270, 780) shows that opening it
    // sets its place rather than keeping the old one.
    win->m8->move(0, 0);
    win->menu("menu_ifx")->click();
    EXPECT_TRUE(win->m8->visible());
    EXPECT_EQ(win->m8->left(), 1270);
    EXPECT_EQ(win->m8->top(), 780);
    EXPECT_EQ(win->m8->width(), 4815);
    win->Command1->click();
    EXPECT_FALSE(win->m8->visible());

    // Esc in each option, the slider and the button hides the panel; another key leaves it open.
    for (tk::Control* c : std::initializer_list<tk::Control*>{win->none, win->hflip, win->vflip, win->r_rot,
                                                             win->rot, win->Command1}) {
        // The panel is reopened before each control because the previous Esc hid it.
        win->menu_ifx_Click();
        // An ordinary key comes first, so the test shows that only Esc closes the panel.
        type_key(c, Qt::Key_A, "a");
        EXPECT_TRUE(win->m8->visible()) << c->name().toStdString();
        type_key(c, Qt::Key_Escape, QStringLiteral("\x1b"));
        EXPECT_FALSE(win->m8->visible()) << c->name().toStdString();
    }
    // effects_KeyPress takes the key by reference. Another key comes back unchanged, while 27
    // (Esc) closes the panel and is zeroed, so nothing after the handler acts on it.
    int key = 'x';
    win->menu_ifx_Click();
    win->effects_KeyPress(key);
    EXPECT_EQ(key, 'x');
    key = 27;
    win->effects_KeyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(win->m8->visible());
}

TEST_F(EffectsPanel, OptionsChooseTheEffectAndOnlyRotateEnablesTheSlider) {
    // Case holds a pointer to a member of vp::velmira, so one table can name each option of
    // whichever window the fixture made.
    struct Case {
        tk::OptionButton* vp::velmira::*option;
        image_fx fx;
        bool slider;
    };
    // r_rot appears twice, after different flips, so rotation is checked again when it is
    // re-entered from another effect.
    const Case cases[] = {
        {&vp::velmira::hflip, image_fx::fx_hflip, false}, {&vp::velmira::r_rot, image_fx::fx_rotate, true},
        {&vp::velmira::vflip, image_fx::fx_vflip, false}, {&vp::velmira::r_rot, image_fx::fx_rotate, true},
        {&vp::velmira::none, image_fx::fx_normal, false},
    };
    for (const Case& c : cases) {
        (win.get()->*c.option)->set_value(true);
        EXPECT_EQ(win->st.imaging.fx, c.fx) << (win.get()->*c.option)->name().toStdString();
        EXPECT_EQ(win->rot->enabled(), c.slider) << (win.get()->*c.option)->name().toStdString();
    }
}

// The user's clicks with the mouse, "Normal" first while it is still selected from the start.
TEST_F(EffectsPanel, ClickingTheSelectedOptionStillSetsTheSlider) {
    // The panel is opened first so the mouse clicks go to its shown controls.
    win->menu_ifx_Click();
    struct Step {
        tk::OptionButton* vp::velmira::*option;
        bool slider;
    };
    // Options are repeated so that clicking one that is already selected must still reapply the
    // slider state. For example, the first click on Normal must disable the slider even though it
    // started enabled.
    for (const Step& step : {Step{&vp::velmira::none, false}, Step{&vp::velmira::r_rot, true},
                             Step{&vp::velmira::r_rot, true}, Step{&vp::velmira::none, false},
                             Step{&vp::velmira::none, false}}) {
        tk::OptionButton* option = win.get()->*step.option;
        QTest::mouseClick(option->widget(), Qt::LeftButton);
        EXPECT_TRUE(option->value()) << option->name().toStdString();
        EXPECT_EQ(win->rot->enabled(), step.slider) << option->name().toStdString();
    }
    // A disabled slider takes no keys.
    type_key(win->rot, Qt::Key_Right, QString());
    // With the slider disabled by the last step, both Right presses must leave the value at 1 and
    // the effect at normal.
    type_key(win->rot, Qt::Key_Right, QString());
    EXPECT_EQ(win->rot->value(), 1);
    EXPECT_EQ(win->st.imaging.fx, image_fx::fx_normal);
}

TEST_F(EffectsPanel, SliderSetsTheAngleAndItsLabel) {
    // Each set_value must write fx_degrees and a caption with a leading space, e.g. 45 gives " 45
    // Deg.".
    for (const int degrees : {45, 359, 1}) {
        win->rot->set_value(degrees);
        EXPECT_EQ(win->st.imaging.fx_degrees, degrees);
        EXPECT_EQ(win->Label20->caption(), QStringLiteral(" %1 Deg.").arg(degrees));
    }
    // The caption is spoiled first, so show_rotation_degrees must rebuild it from the slider's
    // current value, which is the 1 the loop left.
    win->Label20->set_caption("?");
    win->show_rotation_degrees();  // the loaders' call after they set the slider
    EXPECT_EQ(win->Label20->caption(), " 1 Deg.");
}

TEST_F(EffectsPanel, SliderKeysStepByOneAndPagesByFive) {
    struct Step {
        int key, degrees;
    };
    // Starting from 1: PageUp twice gives 6 and then 11, Right gives 12, PageDown gives 7, and
    // Left gives 6. Each step must also update fx_degrees and the label.
    for (const Step& step : {Step{Qt::Key_PageUp, 6}, Step{Qt::Key_PageUp, 11}, Step{Qt::Key_Right, 12},
                             Step{Qt::Key_PageDown, 7}, Step{Qt::Key_Left, 6}}) {
        type_key(win->rot, step.key, QString());
        EXPECT_EQ(win->rot->value(), step.degrees) << step.key;
        EXPECT_EQ(win->st.imaging.fx_degrees, step.degrees);
        EXPECT_EQ(win->Label20->caption(), QStringLiteral(" %1 Deg.").arg(step.degrees));
    }
}

TEST_F(EffectsPanel, ImageModeOptionsStoreTheirRasterOperation) {
    vp::toolbar& bar = *win->toolbar;
    EXPECT_TRUE(bar.im_copy->value());
    EXPECT_EQ(win->st.imaging.draw.rop, vp::SRCCOPY);
    // Each Image Mode option is paired with the raster value it must store. The list ends with
    // im_copy, so the toolbar returns to its start selection.
    const std::pair<tk::OptionButton*, std::uint32_t> modes[] = {
        {bar.im_and, 0x008800C6},    {bar.im_merge2, 0x00BB0226}, {bar.im_invert2, 0x00330008},
        {bar.im_invert, 0x00550009}, {bar.im_white, 0x00FF0062},  {bar.im_black, 0x00000042},
        {bar.im_copy, 0x00CC0020},
    };
    for (const auto& [option, rop] : modes) {
        option->set_value(true);
        EXPECT_EQ(win->st.imaging.draw.rop, rop) << option->name().toStdString();
        EXPECT_EQ(bar.image_mode_option(rop), option);
    }
    EXPECT_EQ(bar.image_mode_option(0x12345678), nullptr);
    // Deselecting an option stores nothing: only the newly selected one writes.
    win->st.imaging.draw.rop = 7;
    // After the loop im_copy is selected and im_black is not, so this call stands for the deselect
    // event. The value 7 stays only if nothing was written.
    bar.image_mode_Click(bar.im_black);
    EXPECT_EQ(win->st.imaging.draw.rop, 7u);
}

}  // namespace
