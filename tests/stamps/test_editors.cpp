// The stamp editors: colour and font through the common dialog (answered by the fake dialogs), the rotation
// box and its hand-over between stamps, the inset size box and the text box's tab key.
#include <QPlainTextEdit>
#include <QFontMetrics>
#include <QTest>

#include <functional>

#include "stamps_fixture.h"

namespace {

using vp::stamp_settings;

// Fake dialogs that also look at the palette while a dialog is open.
struct WatchedDialogs : tk::FakeDialogs {
    // Runs inside choose_color before the fake answers, so a test can read the palette's state
    // while the dialog counts as open; when left empty, nothing runs.
    std::function<void()> while_open;
    bool choose_color(std::uint32_t* color) override {
        if (while_open)
            while_open();
        return FakeDialogs::choose_color(color);
    }
};

// Every colour or font request from the toolbar goes to a common dialog backed by watched. Each
// call is recorded in watched.calls and answered from the queued color_answers and font_answers.
struct Editors : StampsFixture {
    WatchedDialogs watched;

    void SetUp() override {
        StampsFixture::SetUp();
        // Replaces whatever chooser the base SetUp left on bar; the new dialog holds a pointer to
        // this fixture's watched member.
        bar->chooser = std::make_unique<tk::CommonDialog>("chooser", &watched);
    }

    // The user's press and release on an editor: the press flattens it, the release runs its action.
    static void click(tk::Control* c) {
        c->on_mouse_down(tk::MouseEvent{});
        c->on_mouse_up(tk::MouseEvent{});
    }

    // One stamp kind with its settings and its colour, font and rotation editors, so a test can
    // run the same checks over all five kinds.
    struct Row {
        const char* name;
        stamp_settings* s;
        tk::PictureBox* swatch;
        tk::Label *font, *rot;
    };
    // Built fresh from im and bar on each call, in the order time, date, both, text, frame; the
    // pointers are only valid while the fixture is.
    std::vector<Row> rows() {
        return {{"time", &im->time_stamp, bar->time_c, bar->time_f, bar->time_r},
                {"date", &im->date_stamp, bar->date_c, bar->date_f, bar->date_r},
                {"both", &im->both_stamp, bar->both_c, bar->both_f, bar->both_r},
                {"text", &im->text_stamp, bar->txt_c, bar->text_f, bar->text_r},
                {"frame", &im->frame_stamp, bar->frame_c, bar->frame_f, bar->frame_r}};
    }
};

// Each kind's click uses up the single answer queued just before it, 0x00336699, so every row
// starts with exactly one answer waiting.
TEST_F(Editors, ColourDialogOpensOnTheStampsColourAndWritesSwatchAndStamp) {
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.name);
        const std::uint32_t own = r.s->color;
        // -1 stays only if the dialog never opened; otherwise the hook overwrites it with the
        // swatch's border at the moment of the call.
        int border_in_dialog = -1;
        // Reassigned for each row, so the hook always reads the swatch of the row being clicked.
        watched.while_open = [&] { border_in_dialog = r.swatch->border_style(); };
        watched.color_answers.push_back(0x00336699);
        click(r.swatch);
        EXPECT_EQ(watched.calls.back().kind, "color");
        EXPECT_EQ(watched.calls.back().color, own);  // preset with the stamp's own colour
        EXPECT_EQ(r.s->color, 0x00336699u);
        EXPECT_EQ(r.swatch->back_color(), 0x00336699u);
        // Whatever the border was during the dialog, it is back to 1 (raised) once the answer has
        // been written.
        EXPECT_EQ(r.swatch->border_style(), 1);
        // The frame-number swatch keeps its pressed look until the dialog has answered.
        EXPECT_EQ(border_in_dialog, r.swatch == bar->frame_c ? 0 : 1);
    }
}

// One answer is queued for two clicks: the time click takes it, and the date click finds the queue
// empty, which the fake treats as a cancel.
TEST_F(Editors, CancelledColourDialogChangesNothing) {
    watched.color_answers.push_back(0x00ABCDEF);
    click(bar->time_c);  // confirmed for the time stamp
    const std::uint32_t date_before = im->date_stamp.color;
    click(bar->date_c);  // cancelled for the date stamp
    EXPECT_EQ(im->date_stamp.color, date_before);
    EXPECT_EQ(bar->date_c->back_color(), date_before);
    // Even a cancelled dialog leaves the swatch raised again.
    EXPECT_EQ(bar->date_c->border_style(), 1);
    EXPECT_EQ(im->time_stamp.color, 0x00ABCDEFu);
    // The confirmed colour reached only the time stamp.
    for (stamp_settings* s : {&im->both_stamp, &im->text_stamp, &im->frame_stamp})
        EXPECT_NE(s->color, 0x00ABCDEFu);
}

// The queued answer is name, size, bold, italic. Every kind starts from the same start font, so
// each preset is Arial 8 bold upright.
TEST_F(Editors, FontDialogIsPresetFromTheStampAndReadBack) {
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.name);
        watched.font_answers.push_back({QStringLiteral("Liberation Serif"), 10.5, false, true});
        click(r.font);
        const tk::FontChoice preset = watched.calls.back().font;
        EXPECT_EQ(preset.name, "Arial");
        EXPECT_EQ(preset.size, 8.0);
        EXPECT_TRUE(preset.bold);
        EXPECT_FALSE(preset.italic);
        EXPECT_EQ(r.s->font_name, "Liberation Serif");
        // The size is written back as text with its fraction kept, and the flags come back as the
        // strings True and False.
        EXPECT_EQ(r.s->font_size, "10.5");
        EXPECT_EQ(r.s->font_bold, "False");
        EXPECT_EQ(r.s->font_italic, "True");
        EXPECT_EQ(r.font->border_style(), 1);
    }
}

// No answer is queued, so each click is a cancel, and the stamp gets back the preset it was opened
// with, parsed from its own strings and rewritten in standard form. For example, size " 9.00"
// reads as 9 and is stored as "9", and italic "-1" reads as true and is stored as "True".
// Unreadable "abc" and "maybe" fall back to the start font's 8 and True.
TEST_F(Editors, CancelledFontDialogGivesTheStampItsOwnFontNormalised) {
    struct Case {
        const char *size, *bold, *italic;
        const char *size_after, *bold_after, *italic_after;
    };
    const Case cases[] = {
        {"8", "True", "False", "8", "True", "False"},
        {" 9.00", "true", "-1", "9", "True", "True"},
        {"abc", "maybe", "0", "8", "True", "False"},  // unreadable values: the start font's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        im->date_stamp.font_size = QString::fromLatin1(c.size);
        im->date_stamp.font_bold = QString::fromLatin1(c.bold);
        im->date_stamp.font_italic = QString::fromLatin1(c.italic);
        click(bar->date_f);
        EXPECT_EQ(im->date_stamp.font_name, "Arial");
        EXPECT_EQ(im->date_stamp.font_size, c.size_after);
        EXPECT_EQ(im->date_stamp.font_bold, c.bold_after);
        EXPECT_EQ(im->date_stamp.font_italic, c.italic_after);
    }
}

// Pressing a rotation label opens the box, loads that stamp's rotation into Slider4 and rotdegs,
// and makes it the selected stamp that the slider writes to. Pressing another label moves the
// selection, and rot_ok ends it.
TEST_F(Editors, RotationBoxEditsThePressedStampAndHandsOver) {
    EXPECT_FALSE(bar->rotatebox->visible());
    click(bar->time_r);  // stored rotation 0: shown as 0, kept until the slider moves
    EXPECT_TRUE(bar->rotatebox->visible());
    EXPECT_DOUBLE_EQ(bar->rotatebox->left(), 480);
    EXPECT_DOUBLE_EQ(bar->rotatebox->top(), 2520);
    EXPECT_EQ(bar->rotdegs->caption(), "0");
    EXPECT_EQ(im->time_stamp.rotation, 0);
    EXPECT_EQ(bar->time_r->border_style(), 0);  // stays pressed: it is the selected stamp

    bar->Slider4->set_value(90);
    EXPECT_EQ(im->time_stamp.rotation, 90);
    EXPECT_EQ(bar->rotdegs->caption(), "90");

    im->date_stamp.rotation = 200;
    click(bar->date_r);  // hand-over: the time stamp keeps its rotation and its label is released
    EXPECT_EQ(bar->time_r->border_style(), 1);
    EXPECT_EQ(bar->date_r->border_style(), 0);
    // The slider takes the new stamp's stored value before any move, so the time stamp's 90 is not
    // carried over.
    EXPECT_EQ(bar->Slider4->value(), 200);
    EXPECT_EQ(bar->rotdegs->caption(), "200");
    EXPECT_EQ(im->time_stamp.rotation, 90);
    EXPECT_EQ(im->date_stamp.rotation, 200);

    // 360 is accepted and stored unchanged.
    bar->Slider4->set_value(360);
    EXPECT_EQ(im->date_stamp.rotation, 360);
    EXPECT_EQ(im->time_stamp.rotation, 90);

    // rot_ok reacts to a click, while the size box's ok button below reacts to a mouse-up.
    bar->rot_ok->on_click();
    EXPECT_FALSE(bar->rotatebox->visible());
    EXPECT_EQ(bar->rot_ok->border_style(), 1);
    for (const Row& r : rows())
        EXPECT_EQ(r.rot->border_style(), 1) << r.name;
    bar->Slider4->set_value(30);  // nothing selected: no stamp changes
    EXPECT_EQ(im->date_stamp.rotation, 360);
    EXPECT_EQ(im->time_stamp.rotation, 90);
}

// Each value label is resized to its caption's width in its own font, and its left edge stays at
// 1590. So three-digit 360 and 254 and one-digit 1 all fit without the label moving.
TEST_F(Editors, ValueLabelsSizeThemselvesToTheirNumber) {
    click(bar->time_r);
    // The size box is opened as well, so Slider6 drives sizenum in the second loop.
    click(bar->pip_s);
    const auto fits = [](const tk::Label* label) {
        const QWidget* w = label->widget();
        // A caption fits when its advance width in the label widget's font is no wider than the
        // widget.
        return QFontMetrics(w->font()).horizontalAdvance(label->caption()) <= w->width();
    };
    for (const int degrees : {360, 254, 1}) {
        bar->Slider4->set_value(degrees);
        EXPECT_TRUE(fits(bar->rotdegs)) << degrees;
        EXPECT_DOUBLE_EQ(bar->rotdegs->left(), 1590);
    }
    for (const int size : {9, 1}) {
        bar->Slider6->set_value(size);
        EXPECT_TRUE(fits(bar->sizenum)) << size;
        EXPECT_DOUBLE_EQ(bar->sizenum->left(), 1590);
    }
}

// The text stamp is switched on first so that its rotation label can be pressed. Switching it off
// afterwards leaves the selection in place, and the slider still writes into text_stamp.
TEST_F(Editors, RotationBoxKeepsEditingAStampSwitchedOff) {
    bar->txtbox_fix();
    click(bar->text_r);
    bar->txtbox_fix();  // off: its editors hide, the box and the selection stay
    EXPECT_TRUE(bar->rotatebox->visible());
    bar->Slider4->set_value(45);
    EXPECT_EQ(im->text_stamp.rotation, 45);
}

// The size box mirrors the rotation box for the inset. pip_s opens it with pip.size in Slider6 and
// sizenum, the slider writes pip.size back, and size_ok closes it.
TEST_F(Editors, SizeBoxWritesTheInsetSize) {
    im->pip.size = 3;
    click(bar->pip_s);
    EXPECT_TRUE(bar->sizebox->visible());
    EXPECT_DOUBLE_EQ(bar->sizebox->left(), 480);
    EXPECT_EQ(bar->sizenum->caption(), "3");
    EXPECT_EQ(bar->Slider6->value(), 3);
    EXPECT_EQ(bar->pip_s->border_style(), 0);
    bar->Slider6->set_value(9);
    EXPECT_EQ(im->pip.size, 9);
    EXPECT_EQ(bar->sizenum->caption(), "9");
    // size_ok acts on the mouse-up, so no click is needed; it also releases pip_s and itself.
    bar->size_ok->on_mouse_up(tk::MouseEvent{});
    EXPECT_FALSE(bar->sizebox->visible());
    EXPECT_EQ(bar->pip_s->border_style(), 1);
    EXPECT_EQ(bar->size_ok->border_style(), 1);
}

// Tab is caught before the text box handles it: five blanks are appended after the last line
// wherever the caret is, and the caret stays where it was.
TEST_F(Editors, TabAddsFiveBlanksAtTheEnd) {
    // The text stamp is switched on so the box is enabled and takes keys.
    bar->txtbox_fix();
    bar->s_txt->set_text(QStringLiteral("ab\r\ncd"));
    auto* edit = qobject_cast<QPlainTextEdit*>(bar->s_txt->widget());
    // ASSERT rather than EXPECT, since every step below goes through edit.
    ASSERT_NE(edit, nullptr);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(1);  // caret in the middle
    edit->setTextCursor(cursor);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(bar->s_txt->text(), "ab\r\ncd     ");
    EXPECT_EQ(edit->textCursor().position(), 1);
    QTest::keyClick(edit, Qt::Key_X);  // other keys are the box's own
    // The caret is still at 1, so X lands between a and b.
    EXPECT_EQ(bar->s_txt->text(), "axb\r\ncd     ");
}

}  // namespace
