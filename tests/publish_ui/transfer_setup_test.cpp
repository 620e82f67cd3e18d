/*
 * Tests the transfer setup panel m2. Its three option buttons set st.transfer.mode, the tmode
 * caption and whether the FTP fields show. Its text boxes write straight through into st.transfer.
 * Most cases open the panel with run_panel, which clicks the Config menu and runs the checks
 * inside the panel's wait loop. OK (Command9) or Esc then hides the panel, and the open call
 * returns.
 */
#include <QLineEdit>

#include "publish_ui_fixture.h"
#include "transfer_setup.h"

namespace {

using vp::transfer_mode;

using TransferPanel = PublishUi;

// Before any opening the panel is hidden at its set size, in Inter-A with all text settings empty.
TEST_F(TransferPanel, StartsHiddenInInterAWithEmptyFields) {
    EXPECT_FALSE(win->m2->visible());
    EXPECT_EQ(win->m2->width(), 4935);
    EXPECT_EQ(win->m2->height(), 1935);
    EXPECT_TRUE(win->internet->value());
    EXPECT_FALSE(win->INTERB->value());
    EXPECT_FALSE(win->intranet->value());
    EXPECT_EQ(win->tmode->caption(), "INTER-A");
    EXPECT_EQ(win->st.transfer.mode, transfer_mode::inter_a);
    const vp::transfer_settings& t = win->st.transfer;
    EXPECT_TRUE(t.hostaddr.isEmpty() && t.destpath.isEmpty() && t.username.isEmpty() && t.password.isEmpty());
    EXPECT_EQ(win->internet->caption(), "Inter-A");
    EXPECT_EQ(win->INTERB->caption(), "Inter-B");
    EXPECT_EQ(win->intranet->caption(), "Intranet");
    EXPECT_EQ(win->Command9->caption(), "OK");
}

struct ModeCase {
    const char* option;
    transfer_mode mode;
    const char* tmode;
    bool ftp_fields;
};

class TransferMode : public PublishUi, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(TransferMode, OptionSetsModeLabelAndFieldVisibility) {
    const ModeCase& c = GetParam();
    // Start from a different mode, so the choice is a real change.
    (c.mode == transfer_mode::inter_b ? win->intranet : win->INTERB)->set_value(true);
    tk::OptionButton* option = c.mode == transfer_mode::inter_a   ? win->internet
                               : c.mode == transfer_mode::inter_b ? win->INTERB
                                                                  : win->intranet;
    // Guards that the table's option name matches the control picked by mode.
    ASSERT_EQ(option->name(), c.option);
    option->set_value(true);

    EXPECT_EQ(win->st.transfer.mode, c.mode);
    EXPECT_EQ(win->tmode->caption(), c.tmode);
    EXPECT_EQ(vp::tmode_text(c.mode), c.tmode);
    // The server, user and password boxes and their labels show only in the two FTP modes. The
    // path box shows in all three.
    for (tk::Control* field : std::initializer_list<tk::Control*>{win->ftp_server_label, win->username_label,
                                                                  win->password_label, win->hostaddr,
                                                                  win->username, win->password})
        EXPECT_EQ(field->visible(), c.ftp_fields) << field->name().toStdString();
    EXPECT_TRUE(win->destpath->visible());
    // The options are exclusive, so exactly one stays set.
    int chosen = 0;
    for (tk::OptionButton* o : {win->internet, win->INTERB, win->intranet})
        chosen += o->value() ? 1 : 0;
    EXPECT_EQ(chosen, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, TransferMode,
                         ::testing::Values(ModeCase{"internet", transfer_mode::inter_a, "INTER-A", true},
                                           ModeCase{"INTERB", transfer_mode::inter_b, "INTER-B", true},
                                           ModeCase{"intranet", transfer_mode::intranet, "INTRANET", false}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.option); });

// The arrow keys go round the mode options, choosing each as they reach it: the mode, its label and the FTP
// fields follow at once, without Space.
TEST_F(TransferPanel, ArrowKeysOnTheModeOptionsChooseTheMode) {
    using vp::velmira;
    struct Step {
        Qt::Key key;
        // A member pointer lets the table name a control before the window exists; it is resolved
        // through win.get() below.
        tk::OptionButton* velmira::*option;
        transfer_mode mode;
        const char* tmode;
    };
    // Starting on Inter-A: Down gives Inter-B, Down gives intranet, and Down wraps to Inter-A. Up
    // then wraps back to intranet, and Left goes to Inter-B.
    const Step steps[] = {
        {Qt::Key_Down, &velmira::INTERB, transfer_mode::inter_b, "INTER-B"},
        {Qt::Key_Down, &velmira::intranet, transfer_mode::intranet, "INTRANET"},
        {Qt::Key_Down, &velmira::internet, transfer_mode::inter_a, "INTER-A"},
        {Qt::Key_Up, &velmira::intranet, transfer_mode::intranet, "INTRANET"},
        {Qt::Key_Left, &velmira::INTERB, transfer_mode::inter_b, "INTER-B"},
    };
    const bool returned = run_panel([&] {
        // Focus starts on the first option so the first Down lands on Inter-B.
        win->internet->set_focus();
        for (const Step& step : steps) {
            press(focused(), step.key, QString());
            tk::OptionButton* option = win.get()->*step.option;
            SCOPED_TRACE(option->name().toStdString());
            EXPECT_EQ(focused(), option->widget());
            EXPECT_TRUE(option->value());
            EXPECT_EQ(win->st.transfer.mode, step.mode);
            EXPECT_EQ(win->tmode->caption().toStdString(), step.tmode);
            EXPECT_EQ(win->hostaddr->visible(), step.mode != transfer_mode::intranet);
        }
        // Ends the wait so run_panel returns without the watchdog.
        win->Command9->click();
    });
    EXPECT_TRUE(returned);
}

TEST_F(TransferPanel, TypedFieldsFollowIntoTheSharedStateAndSurviveHiding) {
    // Keys go straight to the boxes, so the panel need not be open.
    type(win->hostaddr->widget(), "ftp.example.org");
    type(win->destpath->widget(), "/pub/cam");
    type(win->username->widget(), "cam");
    type(win->password->widget(), "s3cr et");

    EXPECT_EQ(win->st.transfer.hostaddr, "ftp.example.org");
    EXPECT_EQ(win->st.transfer.destpath, "/pub/cam");
    EXPECT_EQ(win->st.transfer.username, "cam");
    // The password box shows one "*" per character and keeps what was typed.
    EXPECT_EQ(win->password->text(), "s3cr et");
    EXPECT_EQ(win->st.transfer.password, "s3cr et");
    // Seven characters including the space give seven asterisks.
    EXPECT_EQ(static_cast<QLineEdit*>(win->password->widget())->displayText(), "*******");

    // Passing through intranet hides the FTP fields. Their text and the shared state survive, and
    // Inter-B shows them again.
    win->intranet->set_value(true);
    win->INTERB->set_value(true);
    EXPECT_TRUE(win->hostaddr->visible());
    EXPECT_EQ(win->hostaddr->text(), "ftp.example.org");
    EXPECT_EQ(win->st.transfer.hostaddr, "ftp.example.org");
    EXPECT_EQ(win->st.transfer.password, "s3cr et");
    EXPECT_EQ(win->tmode->caption(), "INTER-B");

    // Editing away a field empties it in the shared state too (Run's check sees it).
    win->hostaddr->set_text(QString());
    EXPECT_TRUE(win->st.transfer.hostaddr.isEmpty());
}

// Loading settings updates the options, boxes, state and mode label while the panel stays hidden.
// The comma in the password is kept as typed.
TEST_F(TransferPanel, LoaderSettingsReachControlsStateAndModeLabelWithoutOpening) {
    vp::transfer_settings t;
    t.mode = transfer_mode::inter_b;
    t.hostaddr = "10.0.0.5";
    t.destpath = "C:\\WEB";
    t.username = "u";
    t.password = "p,w";
    win->set_transfer_settings(t);

    EXPECT_FALSE(win->m2->visible());
    EXPECT_TRUE(win->INTERB->value());
    EXPECT_EQ(win->tmode->caption(), "INTER-B");
    EXPECT_EQ(win->hostaddr->text(), "10.0.0.5");
    EXPECT_EQ(win->password->text(), "p,w");
    EXPECT_EQ(win->st.transfer.mode, transfer_mode::inter_b);
    EXPECT_EQ(win->st.transfer.hostaddr, "10.0.0.5");
    EXPECT_EQ(win->st.transfer.destpath, "C:\\WEB");
    EXPECT_EQ(win->st.transfer.username, "u");
    EXPECT_EQ(win->st.transfer.password, "p,w");
}

TEST_F(TransferPanel, OpensAtItsPlaceInFrontWithTheServerBoxFocusedAndOkCloses) {
    // Moved away first; opening puts the panel back at (1200, 0).
    win->m2->move(0, 3000);
    bool open_inside = false;
    const bool returned = run_panel([&] {
        open_inside = win->m2->visible();
        EXPECT_EQ(win->m2->left(), 1200);
        EXPECT_EQ(win->m2->top(), 0);
        // In an FTP mode, opening focuses the server box.
        EXPECT_EQ(focused(), win->hostaddr->widget());
        win->Command9->click();
    });
    EXPECT_TRUE(returned);
    EXPECT_TRUE(open_inside);
    EXPECT_FALSE(win->m2->visible());
}

TEST_F(TransferPanel, InIntranetModeNoBoxIsFocusedAndEnterInThePathMovesFocusToOk) {
    win->intranet->set_value(true);
    // Focus is put on OK before opening. It is still there inside, so opening in intranet mode
    // focused no box.
    win->Command9->widget()->setFocus();
    const bool returned = run_panel([&] {
        EXPECT_EQ(focused(), win->Command9->widget());  // the hidden server box took nothing
        win->destpath->widget()->setFocus();
        type(win->destpath->widget(), "/srv/www/cam.gif");
        // Enter in the path box moves focus to OK in intranet mode but does not close the panel.
        enter(win->destpath->widget());
        EXPECT_EQ(focused(), win->Command9->widget());
        EXPECT_TRUE(win->m2->visible());
        win->Command9->click();
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(win->st.transfer.destpath, "/srv/www/cam.gif");
}

TEST_F(TransferPanel, EnterInThePathKeepsTheFocusThereInAnFtpMode) {
    const bool returned = run_panel([&] {
        win->destpath->widget()->setFocus();
        // In the default Inter-A mode, Enter leaves the focus in the path box.
        enter(win->destpath->widget());
        EXPECT_EQ(focused(), win->destpath->widget());
        win->Command9->click();
    });
    EXPECT_TRUE(returned);
}

class EscCloses : public PublishUi, public ::testing::WithParamInterface<const char*> {};

TEST_P(EscCloses, ThePanelFromThisControl) {
    const QString name = QString::fromLatin1(GetParam());
    // "m2" is the panel itself, and any other name is looked up among its children. The ASSERT
    // catches a name that matches no widget.
    QWidget* target = name == "m2" ? win->m2->widget() : win->m2->widget()->findChild<QWidget*>(name);
    ASSERT_NE(target, nullptr);
    const bool returned = run_panel([&] { esc(target); });
    EXPECT_TRUE(returned);
    EXPECT_FALSE(win->m2->visible());
}

// The path box is left out because Esc there does not close the panel (next test).
INSTANTIATE_TEST_SUITE_P(Controls, EscCloses,
                         ::testing::Values("m2", "internet", "INTERB", "intranet", "Command9", "hostaddr",
                                           "username", "password"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(TransferPanel, EscInThePathBoxLeavesThePanelOpen) {
    bool still_open = false;
    const bool returned = run_panel([&] {
        type(win->destpath->widget(), "/a");
        esc(win->destpath->widget());
        // Processes pending events so a delayed hide would show before visibility is read.
        tk::pump();
        still_open = win->m2->visible();
        win->Command9->click();
    });
    EXPECT_TRUE(returned);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(win->st.transfer.destpath, "/a");
}

TEST_F(TransferPanel, OtherKeysOnTheServerBoxAreTyped) {
    const bool returned = run_panel([&] {
        type(win->hostaddr->widget(), "h1");
        EXPECT_TRUE(win->m2->visible());
        esc(win->hostaddr->widget());
    });
    EXPECT_TRUE(returned);
    // Typing keeps the panel open. Esc closes it and adds nothing to the text.
    EXPECT_EQ(win->hostaddr->text(), "h1");  // Esc itself was discarded, not typed
}

TEST_F(TransferPanel, SecondOpenWhileOpenNestsAndBothEndWhenHidden) {
    int inner_returns = 0;
    const bool returned = run_panel([&] {
        // Queued for the inner wait loop: one OK click hides the panel, and both the inner and the
        // outer open calls return.
        QTimer::singleShot(0, [&] { win->Command9->click(); });
        win->menu_setup_Click();
        ++inner_returns;
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(inner_returns, 1);
    EXPECT_FALSE(win->m2->visible());
}

TEST_F(TransferPanel, TimersKeepRunningWhileTheOpenCommandWaits) {
    int ticks = 0;
    QTimer timer;
    // The timer ticks every millisecond while the open call waits, and the third tick clicks OK.
    // Ticks is read once run_panel has returned, before any further events are processed.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 3)
            win->Command9->click();
    });
    timer.start(1);
    EXPECT_TRUE(run_panel([] {}));
    EXPECT_EQ(ticks, 3);
}

}  // namespace
