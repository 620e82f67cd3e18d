// The seven stamp switches: state in the button's border, editors shown and hidden, and each switch's own
// effect (frame count, picture stamp flag, text box, size editor).
#include <functional>
#include <vector>

#include "stamps_fixture.h"

namespace {

using vp::toolbar;

// One switch: its button and its toggle as pointers to toolbar members, applied with ->* and
// std::invoke. It also has a function that lists the editors the switch shows and hides.
struct SwitchCase {
    const char* name;
    tk::PictureBox* toolbar::*button;
    void (toolbar::*toggle)();
    std::vector<tk::Control*> (*editors)(toolbar&);
};

const std::vector<SwitchCase>& switch_cases() {
    // Built once on first use, in the order text, both, time, date, frame, draw, pip. The
    // capture-less lambdas convert to the editors function pointer.
    static const std::vector<SwitchCase> cases = {
        {"text", &toolbar::Picture28, &toolbar::txtbox_fix,
         [](toolbar& b) { return std::vector<tk::Control*>{b.txt_c, b.text_p, b.text_f, b.text_r}; }},
        {"both", &toolbar::tlb_both, &toolbar::both_fix,
         [](toolbar& b) { return std::vector<tk::Control*>{b.both_c, b.both_p, b.both_f, b.both_r}; }},
        {"time", &toolbar::Picture29, &toolbar::timefix,
         [](toolbar& b) { return std::vector<tk::Control*>{b.time_c, b.time_p, b.time_f, b.time_r}; }},
        {"date", &toolbar::tlb_date, &toolbar::datefix,
         [](toolbar& b) { return std::vector<tk::Control*>{b.date_c, b.date_p, b.date_f, b.date_r}; }},
        {"frame", &toolbar::tlb_framenum, &toolbar::frame_fix,
         [](toolbar& b) { return std::vector<tk::Control*>{b.frame_c, b.frame_p, b.frame_f, b.frame_r}; }},
        {"draw", &toolbar::tlb_draw, &toolbar::draw_fix, [](toolbar& b) { return std::vector<tk::Control*>{b.draw_p}; }},
        {"pip", &toolbar::tlb_pip, &toolbar::pip_fix, [](toolbar& b) { return std::vector<tk::Control*>{b.pip_p, b.pip_s}; }},
    };
    return cases;
}

}  // namespace

struct Switches : StampsFixture {
    // Every editor of every switch, and whether it is shown.
    std::vector<std::pair<tk::Control*, bool>> editor_looks() {
        // Pairs each editor with its visibility, in switch_cases order, so two snapshots compare
        // equal only if every editor's visibility matches.
        std::vector<std::pair<tk::Control*, bool>> out;
        for (const SwitchCase& c : switch_cases())
            for (tk::Control* e : c.editors(*bar))
                out.emplace_back(e, e->visible());
        return out;
    }
};

// Border 0 means off and 1 means on. Each switch is turned on and off again in turn, so every
// iteration starts from the all-off snapshot and checks that exactly its own editors appear.
TEST_F(Switches, EachClickFlipsItsStampAndItsEditorsOnly) {
    const auto start = editor_looks();
    for (const auto& [control, shown] : start)
        EXPECT_FALSE(shown) << control->name().toStdString();
    for (const SwitchCase& c : switch_cases()) {
        SCOPED_TRACE(c.name);
        tk::PictureBox* button = bar->*c.button;
        ASSERT_EQ(button->border_style(), 0);
        button->on_click();  // the button's Click calls its toggle
        EXPECT_EQ(button->border_style(), 1);
        for (const auto& [control, was_shown] : start) {
            // Membership is decided by pointer identity against this switch's editor list.
            bool own = false;
            for (tk::Control* e : c.editors(*bar))
                own = own || e == control;
            EXPECT_EQ(control->visible(), own) << control->name().toStdString();
        }
        button->on_click();
        EXPECT_EQ(button->border_style(), 0);
        // The whole snapshot is compared, so an editor left visible by any switch fails here.
        EXPECT_EQ(editor_looks(), start);
    }
}

// A toggle reads the button's border and flips it. Calling it after setting the border to 0
// therefore ends on, and after 1 ends off; the editors follow the resulting state.
TEST_F(Switches, CallerSetsTheOppositeBorderToGetAWantedState) {
    for (const SwitchCase& c : switch_cases()) {
        SCOPED_TRACE(c.name);
        tk::PictureBox* button = bar->*c.button;
        button->set_border_style(0);  // wanted: on
        std::invoke(c.toggle, *bar);
        EXPECT_EQ(button->border_style(), 1);
        for (tk::Control* e : c.editors(*bar))
            EXPECT_TRUE(e->visible());
        button->set_border_style(1);  // wanted: off (editors were shown, as after a click)
        std::invoke(c.toggle, *bar);
        EXPECT_EQ(button->border_style(), 0);
        for (tk::Control* e : c.editors(*bar))
            EXPECT_FALSE(e->visible());
    }
}

// Switching on resets frame_count to 1 whatever it held, and switching off leaves it alone.
TEST_F(Switches, FrameNumberRestartsFromOneOnEverySwitchOn) {
    im->frame_count = 500;
    bar->frame_fix();
    EXPECT_EQ(im->frame_count, 1);
    im->frame_count = 37;
    bar->frame_fix();  // off: the count stays
    EXPECT_EQ(im->frame_count, 37);
    // With the border at 0, the next call is a switch-on, so the 9 placed here is reset as well.
    bar->tlb_framenum->set_border_style(0);  // a loader's call overrides the count it put there
    im->frame_count = 9;
    bar->frame_fix();
    EXPECT_EQ(im->frame_count, 1);
}

// draw.on is set from the new state on every call.
TEST_F(Switches, PictureStampFlagFollowsTheBorder) {
    bar->draw_fix();
    EXPECT_TRUE(im->draw.on);
    bar->draw_fix();
    EXPECT_FALSE(im->draw.on);
}

// The box is disabled and grey while the text stamp is off, and enabled and white while it is on;
// its text survives both changes.
TEST_F(Switches, TextBoxEnabledAndWhiteOnlyWhileTheTextStampIsOn) {
    bar->s_txt->set_text(QStringLiteral("kept\r\ntext"));
    EXPECT_FALSE(bar->s_txt->enabled());
    bar->txtbox_fix();  // the palette is hidden: no focus, no error
    EXPECT_TRUE(bar->s_txt->enabled());
    EXPECT_EQ(bar->s_txt->back_color(), 0x00FFFFFFu);
    bar->txtbox_fix();
    EXPECT_FALSE(bar->s_txt->enabled());
    EXPECT_EQ(bar->s_txt->back_color(), 0x00C0C0C0u);
    EXPECT_EQ(bar->s_txt->text(), "kept\r\ntext");
}

// pip_fix loads pip.size into Slider6 and sizenum whether it switches on (4) or off (7), and
// leaves pip.size itself unchanged.
TEST_F(Switches, InsetSwitchShowsTheSizeBothWays) {
    im->pip.size = 4;  // as a loader leaves it
    bar->pip_fix();
    EXPECT_EQ(bar->Slider6->value(), 4);
    EXPECT_EQ(bar->sizenum->caption(), "4");
    im->pip.size = 7;
    bar->pip_fix();
    EXPECT_EQ(bar->Slider6->value(), 7);
    EXPECT_EQ(bar->sizenum->caption(), "7");
    EXPECT_EQ(im->pip.size, 7);
}

// testfont compares names exactly: no case folding and no trimming, and the empty name never
// matches.
TEST_F(Switches, TestfontMatchesInstalledNamesExactly) {
    // load_step runs first; the clear at the end shows that testfont answers from the fontlist
    // entries it leaves.
    win->load_step();
    struct Case {
        const char* name;
        bool installed;
    };
    // "Arial" is installed through its metric-compatible equivalent.
    for (const Case& c : {Case{"Arial", true}, Case{"arial", false}, Case{"ARIAL", false}, Case{"Arial ", false},
                          Case{"", false}, Case{"No Such Font 123", false}}) {
        QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(win->testfont(name), c.installed) << c.name;
    }
    // Whatever entry comes first in the list is found.
    QString first = win->fontlist->list(0);
    EXPECT_TRUE(win->testfont(first));
    win->fontlist->clear();
    QString arial = QStringLiteral("Arial");
    EXPECT_FALSE(win->testfont(arial));
}
