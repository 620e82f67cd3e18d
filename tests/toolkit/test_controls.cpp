#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common_controls.h"
#include "control.h"
#include "form.h"
#include "pump.h"
#include "typed_keys.h"

namespace {

struct FormFixture : ::testing::Test {
    tk::Form form{"f", "Test"};
    void SetUp() override { form.move(0, 0, 6000, 6000); }
};

using Geometry = FormFixture;

TEST_F(Geometry, TwipsAreKeptAndOnlyConvertedWhenApplied) {
    auto* label = new tk::Label(&form, "l", "x");
    label->move(1260.4, 780, 4815, 1125);
    EXPECT_EQ(label->widget()->geometry(), QRect(84, 52, 321, 75));
    // A widget moved behind our back does not change the model.
    label->widget()->setGeometry(1, 2, 3, 4);
    EXPECT_DOUBLE_EQ(label->left(), 1260.4);
    EXPECT_DOUBLE_EQ(label->width(), 4815);
    label->set_top(3870 - 1800 / 2.0);
    EXPECT_DOUBLE_EQ(label->top(), 2970);
    EXPECT_EQ(label->widget()->geometry(), QRect(84, 198, 321, 75));
}

using Semantics = FormFixture;

TEST_F(Semantics, CheckBoxClickFiresOnEveryChangeIncludingTheProgramsOnly) {
    auto* box = new tk::CheckBox(&form, "auto_on", "ON");
    int clicks = 0;
    box->on_click = [&] { ++clicks; };
    box->set_value(1);
    box->set_value(1);
    box->set_value(0);
    EXPECT_EQ(clicks, 2);
    static_cast<QAbstractButton*>(box->widget())->click();  // the user's click
    EXPECT_EQ(box->value(), 1);
    EXPECT_EQ(clicks, 3);
    EXPECT_THROW(box->set_value(2), tk::PropertyError);
}

TEST_F(Semantics, SliderChangeAndScrollAreOneHandlerAndRangeIsEnforced) {
    auto* slider = new tk::Slider(&form, "slider1", 0, 59, 5);
    int changes = 0;
    slider->on_change = [&] { ++changes; };
    slider->set_value(30);
    EXPECT_EQ(changes, 1);
    static_cast<QAbstractSlider*>(slider->widget())->setValue(31);  // the user dragging
    EXPECT_EQ(slider->value(), 31);
    EXPECT_EQ(changes, 2);
    EXPECT_THROW(slider->set_value(60), tk::PropertyError);
    EXPECT_THROW(slider->set_value(-1), tk::PropertyError);
    EXPECT_EQ(slider->value(), 31);
    EXPECT_EQ(changes, 2);
}

TEST_F(Semantics, OptionButtonsOfOneContainerAreExclusive) {
    auto* frame = new tk::Panel(&form, "group");
    auto* a = new tk::OptionButton(frame, "a");
    auto* b = new tk::OptionButton(frame, "b");
    auto* other = new tk::OptionButton(&form, "other");  // another container, another group
    int a_clicks = 0, b_clicks = 0;
    a->on_click = [&] { ++a_clicks; };
    b->on_click = [&] { ++b_clicks; };
    other->set_value(true);
    a->set_value(true);
    b->set_value(true);
    EXPECT_FALSE(a->value());
    EXPECT_TRUE(b->value());
    EXPECT_TRUE(other->value());
    EXPECT_EQ(a_clicks, 1);
    EXPECT_EQ(b_clicks, 1);
    static_cast<QAbstractButton*>(a->widget())->click();
    EXPECT_TRUE(a->value());
    EXPECT_FALSE(b->value());
    EXPECT_EQ(a_clicks, 2);
}

// How often an option's Click runs: once for each change the program makes, once for each click of the
// user's, also on the option already selected, which stays selected.
TEST_F(Semantics, OptionClickCountsForTheUsersClicksAndTheProgramsChanges) {
    enum class Act { user_click, program_true, program_false };
    struct Case {
        const char* name;
        bool selected_before;
        Act act;
        int clicks;
        bool selected_after;
    };
    const Case cases[] = {
        {"user clicks the unselected", false, Act::user_click, 1, true},
        {"user clicks the selected", true, Act::user_click, 1, true},
        {"program selects the unselected", false, Act::program_true, 1, true},
        {"program selects the selected", true, Act::program_true, 0, true},
        {"program clears the selected", true, Act::program_false, 0, false},
        {"program clears the unselected", false, Act::program_false, 0, false},
    };
    for (const Case& c : cases) {
        auto* frame = new tk::Panel(&form, "m8");  // a group of its own
        frame->move(0, 0, 3000, 1500);
        auto* other = new tk::OptionButton(frame, "hflip", "Horiz. Flip");
        auto* option = new tk::OptionButton(frame, "none", "Normal");
        option->move(60, 300, 1200, 225);
        (c.selected_before ? option : other)->set_value(true);
        int clicks = 0;
        option->on_click = [&] { ++clicks; };
        switch (c.act) {
        case Act::user_click: QTest::mouseClick(option->widget(), Qt::LeftButton); break;
        case Act::program_true: option->set_value(true); break;
        case Act::program_false: option->set_value(false); break;
        }
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_EQ(option->value(), c.selected_after) << c.name;
        EXPECT_EQ(static_cast<QAbstractButton*>(option->widget())->isChecked(), c.selected_after) << c.name;
        EXPECT_EQ(other->value(), !c.selected_before && c.act == Act::program_false) << c.name;
    }
}

// An arrow key on an option goes to the next (Down, Right) or previous (Up, Left) shown and enabled option of
// its group, round from the last to the first, and chooses it with one Click, as a click does; the keyboard
// goes with it. Other controls of the container and other groups are left alone.
TEST_F(Semantics, ArrowKeysChooseTheNextOptionOfTheGroup) {
    struct Case {
        const char* name;
        int from;
        Qt::Key key;
        int to;
    };
    // Options 2 (disabled) and 3 (hidden) are passed over.
    const Case cases[] = {
        {"DownToTheNext", 0, Qt::Key_Down, 1},         {"RightToTheNext", 0, Qt::Key_Right, 1},
        {"UpToThePrevious", 1, Qt::Key_Up, 0},         {"LeftToThePrevious", 1, Qt::Key_Left, 0},
        {"PastTheUnreachable", 1, Qt::Key_Down, 4},    {"UpPastTheUnreachable", 4, Qt::Key_Up, 1},
        {"FromTheLastToTheFirst", 4, Qt::Key_Down, 0}, {"FromTheFirstToTheLast", 0, Qt::Key_Up, 4},
    };
    form.show();
    QApplication::setActiveWindow(form.widget());
    auto* other = new tk::OptionButton(&form, "intranet");
    other->set_value(true);
    int other_clicks = 0;
    other->on_click = [&] { ++other_clicks; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* frame = new tk::Panel(&form, "tt3");
        std::vector<tk::OptionButton*> options;
        std::vector<int> clicks(5);
        for (int i = 0; i < 5; ++i) {
            if (i == 2)
                new tk::CheckBox(frame, "c_preset", "between the options");
            options.push_back(new tk::OptionButton(frame, QStringLiteral("mode%1").arg(i)));
            options.back()->move(0, 255 * i, 1200, 225);
            options.back()->on_click = [&clicks, i] { ++clicks[std::size_t(i)]; };
        }
        options[2]->set_enabled(false);
        options[3]->hide();
        options[std::size_t(c.from)]->set_value(true);
        options[std::size_t(c.from)]->set_focus();
        clicks.assign(5, 0);
        QTest::keyClick(options[std::size_t(c.from)]->widget(), c.key);
        std::vector<int> expected_clicks(5);
        expected_clicks[std::size_t(c.to)] = 1;
        EXPECT_EQ(clicks, expected_clicks);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(options[std::size_t(i)]->value(), i == c.to) << i;
            EXPECT_EQ(static_cast<QAbstractButton*>(options[std::size_t(i)]->widget())->isChecked(), i == c.to) << i;
        }
        EXPECT_EQ(form.widget()->focusWidget(), options[std::size_t(c.to)]->widget());
        frame->hide();
    }
    EXPECT_TRUE(other->value());
    EXPECT_EQ(other_clicks, 0);

    // An option alone in its group stays chosen, without a Click.
    QTest::keyClick(other->widget(), Qt::Key_Down);
    EXPECT_TRUE(other->value());
    EXPECT_EQ(other_clicks, 0);
    form.hide();
}

// White text on black, as on the program's panels: an unselected option still shows its circle.
TEST_F(Semantics, AnOptionOnBlackShowsItsCircle) {
    auto* option = new tk::OptionButton(&form, "hflip");
    option->move(0, 0, 1200, 255);
    option->set_back_color(0x000000);
    option->set_fore_color(0xFFFFFF);
    const QImage shot = option->widget()->grab().toImage();
    int light = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            light += qGray(shot.pixel(x, y)) > 200;
    EXPECT_GT(light, 10);
}

// A control on a panel of the program's colours, as on the black panels and the palette's grey pages.
struct DisabledCase {
    const char* name;
    tk::Colorref ground, fore;  // the panel's; a control given colours of its own says so below
    std::function<tk::Control*(tk::Control* panel)> make;
    tk::Colorref text;  // the colour of the control's own text, or kNoText
    tk::Colorref text_ground = 0;  // what that text stands on
};
constexpr tk::Colorref kNoText = 0xFF000000;
constexpr tk::Colorref kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0xC0C0C0, kPage = 0x999999;

void PrintTo(const DisabledCase& c, std::ostream* os) { *os << c.name; }

const DisabledCase kDisabledCases[] = {
    {"LabelOnBlack", kBlack, kWhite,
     [](tk::Control* panel) {
         auto* label = new tk::Label(panel, "Label20", "1 Deg.");
         label->set_fore_color(kWhite);
         return label;
     },
     kWhite, kBlack},
    {"FilledLabel", kPage, kBlack,
     [](tk::Control* panel) {
         auto* label = new tk::Label(panel, "on_h", "9");
         label->set_back_color(kWhite);
         label->set_transparent(false);
         return label;
     },
     kBlack, kWhite},
    {"CheckBoxCaption", kBlack, kWhite,
     [](tk::Control* panel) {
         auto* box = new tk::CheckBox(panel, "c_preset", "Create an imaging preset");
         box->set_back_color(kGrey);
         return box;
     },
     kBlack, kGrey},
    // Without a caption only the box and its mark show.
    {"CheckMark", kBlack, kWhite,
     [](tk::Control* panel) {
         auto* box = new tk::CheckBox(panel, "on_a");
         box->set_value(1);
         return box;
     },
     kNoText},
    {"OptionMark", kBlack, kWhite,
     [](tk::Control* panel) {
         auto* option = new tk::OptionButton(panel, "r_rot");
         option->set_back_color(kBlack);
         option->set_fore_color(kWhite);
         option->set_value(true);
         return option;
     },
     kNoText},
    {"Slider", kBlack, kWhite, [](tk::Control* panel) { return new tk::Slider(panel, "rot", 1, 359, 1); }, kNoText},
    {"ScrollBar", kPage, kBlack,
     [](tk::Control* panel) { return new tk::ScrollBar(panel, "VScroll4", 0, 59, 0, tk::Slider::kVerticalScrollBar); },
     kNoText},
    {"TextBox", kBlack, kWhite,
     [](tk::Control* panel) {
         auto* box = new tk::TextBox(panel, "s_txt", true);
         box->set_back_color(kGrey);
         box->set_text("NO TEXT");
         return box;
     },
     kBlack, kGrey},
};

int pixels_of(const QImage& image, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
}

struct DisabledLook : FormFixture, ::testing::WithParamInterface<DisabledCase> {};

// Disabled, a control no longer looks as it does enabled: its text is greyed, halfway to its ground, and its
// box, mark or handle takes the desktop's greyed look, whatever colours the program gave.
TEST_P(DisabledLook, DisabledControlsAreGreyedOnAnyGround) {
    const DisabledCase& c = GetParam();
    auto* panel = new tk::Panel(&form, "m8");
    panel->move(0, 0, 4000, 1500);
    panel->set_back_color(c.ground);
    panel->set_fore_color(c.fore);
    tk::Control* control = c.make(panel);
    control->move(60, 60, 2400, 600);
    const QImage enabled = control->widget()->grab().toImage();
    control->set_enabled(false);
    const QImage disabled = control->widget()->grab().toImage();
    EXPECT_NE(enabled, disabled) << "looks enabled";
    if (c.text == kNoText)
        return;
    const QRgb text = tk::to_qcolor(c.text).rgb();
    EXPECT_GT(pixels_of(enabled, text), 0);
    EXPECT_EQ(pixels_of(disabled, text), 0) << "text not greyed";
    // Greyed, not gone: the text still stands apart from its ground.
    const int ground = qGray(tk::to_qcolor(c.text_ground).rgb());
    int readable = 0;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x)
            readable += std::abs(qGray(disabled.pixel(x, y)) - ground) > 48;
    EXPECT_GT(readable, 0) << "text lost on its ground";
}

INSTANTIATE_TEST_SUITE_P(Colours, DisabledLook, ::testing::ValuesIn(kDisabledCases),
                         [](const ::testing::TestParamInfo<DisabledCase>& info) {
                             return std::string(info.param.name);
                         });

// Where a check box's box lies in it.
QRect indicator_of(const tk::CheckBox* box) {
    QWidget* w = box->widget();
    QStyleOptionButton option;
    option.initFrom(w);
    return w->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, w);
}

// The middle of a check box's box, as drawn.
QImage box_of(const tk::CheckBox* box) {
    return box->widget()->grab().toImage().copy(indicator_of(box).adjusted(2, 2, -2, -2));
}

// The strip beside the box, where the caption stands, as it shows on the container.
QImage caption_strip_of(const tk::CheckBox* box) {
    const QWidget* w = box->widget();
    const int box_end = indicator_of(box).right() + 1;
    return w->parentWidget()->grab(QRect(w->x() + box_end, w->y(), w->width() - box_end, w->height())).toImage();
}

// The colour most of an image shows, as "#rrggbb".
std::string most_common(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb colour =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    return QColor(colour).name().toStdString();
}

// Whatever the ground around it (the grey frame of the profile panel, a palette page, a black panel), a check
// box's box looks as the desktop draws one: light while it can be ticked, greyed while it cannot. Its caption
// stands on its own back colour when it was given one, else on the ground around it.
TEST_F(Semantics, ACheckBoxIsGreyedOnlyWhileDisabled) {
    const QPalette desktop = QApplication::palette();
    const std::string light = desktop.color(QPalette::Active, QPalette::Base).name().toStdString();
    const std::string greyed = desktop.color(QPalette::Disabled, QPalette::Base).name().toStdString();
    ASSERT_NE(light, greyed);
    for (const tk::Colorref ground : {kGrey, kPage, kBlack}) {
        auto* frame = new tk::Panel(&form, "Picture1");
        frame->move(0, 0, 4575, 1500);
        frame->set_back_color(ground);
        auto* own_ground = new tk::CheckBox(frame, "c_preset", "Create an imaging preset");
        const tk::Colorref own_back = ground == kGrey ? kPage : kGrey;
        own_ground->set_back_color(own_back);
        own_ground->move(60, 150, 2400, 255);
        auto* same_ground = new tk::CheckBox(frame, "c_preset", "Create an imaging preset");
        same_ground->set_back_color(ground);  // as on the profile panel's frame
        same_ground->move(60, 540, 2400, 255);
        auto* plain = new tk::CheckBox(frame, "on_a", "AM");
        plain->move(60, 930, 2400, 255);
        for (tk::CheckBox* box : {own_ground, same_ground, plain}) {
            const std::string caption_ground = tk::to_qcolor(box == own_ground ? own_back : ground).name().toStdString();
            for (const int value : {0, 1}) {
                const std::string what = box->name().toStdString() + (value ? " ticked" : " unticked") + " on " +
                                         tk::to_qcolor(ground).name().toStdString();
                box->set_value(value);
                box->set_enabled(true);
                const QImage enabled = box_of(box);
                const QImage enabled_caption = caption_strip_of(box);
                box->set_enabled(false);
                const QImage disabled = box_of(box);
                EXPECT_EQ(most_common(enabled), light) << what;
                EXPECT_EQ(most_common(disabled), greyed) << what;
                EXPECT_EQ(most_common(enabled_caption), caption_ground) << what;
                EXPECT_EQ(most_common(caption_strip_of(box)), caption_ground) << what << " disabled";
            }
        }
    }
}

TEST_F(Semantics, BorderStyleAcceptsOnlyZeroAndOne) {
    auto* pic = new tk::Panel(&form, "tlb_date");
    pic->set_border_style(0);
    EXPECT_EQ(pic->border_style(), 0);
    pic->set_border_style(1);
    EXPECT_EQ(pic->border_style(), 1);
    for (int bad : {2, -1, 3})
        EXPECT_THROW(pic->set_border_style(bad), tk::PropertyError) << bad;
    EXPECT_EQ(pic->border_style(), 1);
}

TEST_F(Semantics, AnyMouseButtonPressesAndCoordinatesAreTwips) {
    auto* pic = new tk::Panel(&form, "tlb_quit");
    pic->move(0, 0, 600, 600);
    std::vector<tk::MouseEvent> downs, ups;
    pic->on_mouse_down = [&](const tk::MouseEvent& e) { downs.push_back(e); };
    pic->on_mouse_up = [&](const tk::MouseEvent& e) { ups.push_back(e); };
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 6), QPointF(4, 6), button, button, Qt::NoModifier);
        QApplication::sendEvent(pic->widget(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 6), QPointF(4, 6), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(pic->widget(), &release);
    }
    ASSERT_EQ(downs.size(), 3u);
    ASSERT_EQ(ups.size(), 3u);
    EXPECT_EQ(downs[0].button, 1);
    EXPECT_EQ(downs[1].button, 2);
    EXPECT_EQ(downs[2].button, 4);
    EXPECT_DOUBLE_EQ(downs[1].x, 60);
    EXPECT_DOUBLE_EQ(downs[1].y, 90);
}

TEST_F(Semantics, HandlerExceptionsStopAtTheQtBoundary) {
    auto* pic = new tk::Panel(&form, "p");
    pic->on_mouse_down = [](const tk::MouseEvent&) { throw std::runtime_error("boom"); };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    EXPECT_NO_THROW(QApplication::sendEvent(pic->widget(), &press));
}

TEST_F(Semantics, MenuCheckMarkIsWrittenOnlyByTheHandler) {
    form.build_menus({{0, "menu_file", "&File"},
                      {1, "menu_run", "&Run"},
                      {1, "menu_stop", "&Stop", false},
                      {0, "menu_dum_trouble", "&Troubleshooting"},
                      {1, "menu_prsm_dump", "&Image trace"},
                      {0, "profile_popup", "popup", true, false},
                      {1, "rename_profile", "Rename Profile"}});
    tk::MenuItem* trace = form.menu("menu_prsm_dump");
    ASSERT_NE(trace, nullptr);
    int clicks = 0;
    trace->on_click = [&] { ++clicks; };
    trace->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(trace->checked());  // the handler did not set it, so nothing did
    trace->on_click = [&] { trace->set_checked(!trace->checked()); };
    trace->click();
    EXPECT_TRUE(trace->checked());

    tk::MenuItem* stop = form.menu("menu_stop");
    bool stopped = false;
    stop->on_click = [&] { stopped = true; };
    stop->click();
    EXPECT_FALSE(stopped);  // disabled items do nothing
    EXPECT_EQ(form.menu("rename_profile")->parent(), form.menu("profile_popup"));
    EXPECT_EQ(form.menu_headings().size(), 3u);
}

TEST_F(Semantics, ClosingAFormHidesItOrAsksItsHandler) {
    form.show();
    form.widget()->close();
    EXPECT_FALSE(form.visible());
    EXPECT_FALSE(form.widget()->isVisible());
    int asked = 0;
    form.on_query_unload = [&] { ++asked; };
    form.show();
    form.widget()->close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.visible());  // the handler decides
}

// A window without a control box cannot be closed by the user: the close is refused before its handler.
TEST_F(Semantics, AFormWithoutControlBoxRefusesTheClose) {
    int asked = 0;
    form.on_query_unload = [&] { ++asked; };
    form.set_form_border(tk::FormBorder::fixed_tool);
    form.set_control_box(false);
    form.show();
    EXPECT_FALSE(form.widget()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.widget()->close());
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(form.visible());
    EXPECT_TRUE(form.widget()->isVisible());
    form.on_query_unload = nullptr;
    form.widget()->close();
    EXPECT_TRUE(form.visible());
    form.set_control_box(true);
    form.widget()->close();
    EXPECT_FALSE(form.visible());
}

// The old dialog face is drawn with the Arial-compatible face at the pixel height of its points on a display
// of 15 twips per pixel, whatever the desktop's resolution; every control starts in it.
TEST_F(Semantics, ControlsUseTheDialogFaceAtItsPixelSize) {
    const QFont dialog = tk::FontSpec{}.to_qfont();
    EXPECT_EQ(dialog.pixelSize(), 11);  // 8.25 points
    EXPECT_EQ(QFontInfo(dialog).family(), QFontInfo(tk::FontSpec{"Arial", 8.25}.to_qfont()).family());
    EXPECT_EQ(tk::FontSpec({"Arial", 6.75}).to_qfont().pixelSize(), 9);
    auto* label = new tk::Label(&form, "l", "Username");
    EXPECT_EQ(label->widget()->font().pixelSize(), 11);
    EXPECT_EQ(QFontInfo(label->widget()->font()).family(), QFontInfo(dialog).family());
}

// Captions break at blanks to fit; leading blanks push the first word onto the next line.
TEST_F(Semantics, LabelCaptionsBreakAtBlanks) {
    auto* label = new tk::Label(&form, "pip_s", "       Size");
    label->move(0, 0, 375, 450);
    label->set_font({"Arial", 6.75});
    EXPECT_EQ(label->shown_text(), "\nSize");
    label->set_width(3000);
    EXPECT_EQ(label->shown_text(), "       Size");
    label->set_caption("Video Capture Driver Selection");
    label->set_width(1500);
    EXPECT_EQ(label->shown_text().count('\n'), 1) << label->shown_text().toStdString();
    label->set_caption("Unbreakable");
    label->set_width(150);
    EXPECT_EQ(label->shown_text(), "Unbreakable");
}

TEST_F(Semantics, TextBoxKeyFilterAndChange) {
    auto* log = new tk::TextBox(&form, "statusbox", true);
    auto* err = new tk::TextBox(&form, "errbox", true);
    log->set_text("000: start\r\n");
    err->set_text("No errors\r\n");
    log->on_key_press = [](int& key) { key = 0; };
    log->on_key_down = [](int& key, int) { key = 0; };
    int err_changes = 0;
    err->on_change = [&] { ++err_changes; };
    form.show();
    for (tk::TextBox* box : {log, err}) {
        box->scroll_to_end();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(box->widget(), &key);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b");
        QApplication::sendEvent(box->widget(), &del);
        QKeyEvent key2(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
        QApplication::sendEvent(box->widget(), &key2);
    }
    EXPECT_EQ(log->text(), "000: start\r\n");
    EXPECT_EQ(err->text(), "No errors\r\nb");  // typed text keeps CR LF line ends
    EXPECT_EQ(err_changes, 3);
    form.hide();
}

// A key held with Alt is a menu or mnemonic key: in a single-line or multi-line box it raises KeyDown, with
// Alt in its shift state, but neither KeyPress nor a change of the text. AltGr, sent as Ctrl+Alt, types.
TEST_F(Semantics, MenuKeysNeverTypeIntoATextBox) {
    constexpr int kAltShift = 4;
    for (const bool multi_line : {false, true}) {
        SCOPED_TRACE(multi_line ? "multi-line" : "single-line");
        auto* box = new tk::TextBox(&form, "s_txt", multi_line);
        box->set_text("ab");
        QString pressed;
        std::vector<std::pair<int, int>> downs;  // key code, shift state
        box->on_key_press = [&](int& key) { pressed += QChar(key); };
        box->on_key_down = [&](int& key, int shift) { downs.emplace_back(key, shift); };
        form.show();
        box->scroll_to_end();
        for (const TypedKey& k : typed_keys())
            send_key(box->widget(), k);
        EXPECT_EQ(box->text().toStdString(), "ab" + text_of_typed_keys().toStdString());
        EXPECT_EQ(pressed.toStdString(), text_of_typed_keys().toStdString());
        ASSERT_EQ(downs.size(), typed_keys().size());
        for (std::size_t i = 0; i < downs.size(); ++i)
            EXPECT_EQ((downs[i].second & kAltShift) != 0, typed_keys()[i].modifiers.testFlag(Qt::AltModifier))
                << typed_keys()[i].name;
        form.hide();
    }
}

// Appending gives the box the text, and the widget the picture, that setting the joined text gives: line
// ends split across pieces, a lone CR, an empty piece. The program's text is not undone by the user's keys.
TEST_F(Semantics, TextBoxAppendEqualsSettingTheJoinedText) {
    auto* appended = new tk::TextBox(&form, "traceftp", true);
    auto* set = new tk::TextBox(&form, "reference", true);
    const auto shown = [](tk::TextBox* box) { return static_cast<QPlainTextEdit*>(box->widget())->toPlainText(); };
    int changes = 0;
    appended->on_change = [&] { ++changes; };
    form.show();
    appended->set_text("No FTP activities\r\n");
    set->set_text("No FTP activities\r\n");
    changes = 0;
    const char* pieces[] = {"USER cam", "\r\n331 ok\r\n", "", "a\r", "\nb", "lone\rcr\r\n", "\r\n\r\n", "226 done\r\n"};
    int expected_changes = 0;
    for (const char* piece : pieces) {
        SCOPED_TRACE(piece);
        appended->append_text(piece);
        set->set_text(set->text() + piece);
        expected_changes += *piece ? 1 : 0;
        EXPECT_EQ(appended->text(), set->text());
        EXPECT_EQ(shown(appended), shown(set));
        EXPECT_EQ(changes, expected_changes);
    }
    // Undo and typing at the end act on both boxes alike.
    const QString program_text = set->text();
    for (tk::TextBox* box : {appended, set}) {
        box->scroll_to_end();
        QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QApplication::sendEvent(box->widget(), &undo);
        EXPECT_EQ(box->text(), program_text) << box->name().toStdString();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QApplication::sendEvent(box->widget(), &key);
    }
    EXPECT_EQ(appended->text(), set->text());
    EXPECT_TRUE(appended->text().endsWith("226 done\r\nx"));
    form.hide();
}

TEST_F(Semantics, ListBoxAndTabStripSelection) {
    auto* list = new tk::ListBox(&form, "driver");
    list->add_item("one");
    list->add_item("two");
    int clicks = 0;
    list->on_click = [&] { ++clicks; };
    list->set_list_index(1);
    EXPECT_EQ(list->list_index(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_THROW(list->set_list_index(2), tk::PropertyError);
    list->clear();
    EXPECT_EQ(list->list_index(), -1);
    EXPECT_EQ(list->list_count(), 0);

    auto* tabs = new tk::TabStrip(&form, "tabstrip", {"A", "B", "C"});
    tabs->move(60, 3240, 2895, 3375);
    int tab_clicks = 0;
    tabs->on_click = [&] { ++tab_clicks; };
    tabs->select(3);
    EXPECT_EQ(tabs->selected(), 3);
    EXPECT_EQ(tab_clicks, 1);
    // The client area lies inside the strip, below the tabs.
    EXPECT_GT(tabs->client_left(), tabs->left());
    EXPECT_GT(tabs->client_top(), tabs->top());
    EXPECT_LE(tabs->client_left() + tabs->client_width(), tabs->left() + tabs->width());
    EXPECT_LE(tabs->client_top() + tabs->client_height(), tabs->top() + tabs->height());
}

// The user's paste: the clipboard's text and Ctrl+V in the box.
void paste(QWidget* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// A single-line box never holds a line break, whoever puts it there; a multi-line box keeps them as CR LF.
TEST_F(Semantics, SingleLineTextBoxTurnsLineBreaksIntoBlanks) {
    auto* name = new tk::TextBox(&form, "profile_name");
    auto* text = new tk::TextBox(&form, "s_txt", true);
    int changes = 0;
    name->on_change = [&] { ++changes; };
    form.show();
    name->set_text("ab");
    static_cast<QLineEdit*>(name->widget())->setCursorPosition(1);
    paste(name->widget(), "one\r\ntwo\nthree\r");
    EXPECT_EQ(name->text(), "aone two three b");
    EXPECT_EQ(static_cast<QLineEdit*>(name->widget())->text(), name->text());
    EXPECT_EQ(static_cast<QLineEdit*>(name->widget())->cursorPosition(), 15);  // after the pasted text
    EXPECT_EQ(changes, 2);
    name->set_text("x\r\ny");
    EXPECT_EQ(name->text(), "x y");
    paste(text->widget(), "one\ntwo");
    EXPECT_EQ(text->text(), "one\r\ntwo");
    form.hide();
}

// The index is the highlighted entry: a click beside every entry clears both, and focus coming in, which makes
// a row current without highlighting it, selects nothing.
TEST_F(Semantics, ListIndexFollowsTheHighlight) {
    auto* list = new tk::ListBox(&form, "prof_select");
    list->move(0, 0, 3000, 3000);
    list->add_item("one");
    list->add_item("two");
    int clicks = 0;
    list->on_click = [&] { ++clicks; };
    form.show();
    auto* w = static_cast<QListWidget*>(list->widget());
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, w->visualItemRect(w->item(1)).center());
    EXPECT_EQ(list->list_index(), 1);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, QPoint(20, w->viewport()->height() - 5));
    EXPECT_TRUE(w->selectedItems().isEmpty());
    EXPECT_EQ(list->list_index(), -1);
    EXPECT_EQ(clicks, 2);

    list->set_list_index(0);
    list->set_list_index(-1);
    EXPECT_TRUE(w->selectedItems().isEmpty());
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &focus);
    EXPECT_EQ(list->list_index(), -1);
    QTest::keyClick(w, Qt::Key_Down);  // the keyboard highlights
    EXPECT_EQ(list->list_index(), int(w->row(w->selectedItems().value(0))));
    EXPECT_NE(list->list_index(), -1);
    form.hide();
}

TEST_F(Semantics, StatusBarPanelsAreNumberedFromOne) {
    auto* bar = new tk::StatusBar(&form, "status", 5, {400, 3000, 400, 400, 400});
    bar->set_panel_text(2, "hello");
    EXPECT_EQ(bar->panel_text(2), "hello");
    EXPECT_THROW(bar->set_panel_text(0, "x"), tk::PropertyError);
    EXPECT_THROW(bar->set_panel_text(6, "x"), tk::PropertyError);
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(Qt::red);
    bar->set_panel_picture(3, pic);
    EXPECT_EQ(bar->panel_picture(3).size(), QSize(8, 8));
}

}  // namespace
