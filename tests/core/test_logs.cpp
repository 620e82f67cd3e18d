/*
 * Tests the main window's three logs, the activity box (statusbox), the FTP trace (traceftp) and
 * the error box (errbox), on CoreFixture's fake clock, sound and temporary program folder. They
 * cover how lines are joined, the rule that empties a box holding more than 9000 characters, which
 * keys the logs take, the error counter with its label and sound, and saving the shown box to a
 * .LOG file in app_path. Saved files are read back with read_all and compared byte for byte
 * against a title built from the fake clock's time and date.
 */
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <vector>

#include "fixture.h"

namespace {

using Logs = CoreFixture;

// The box starts with the start line and its CRLF, and statusupd puts another CRLF before each new
// line, so one empty line separates them.
TEST_F(Logs, ActivityLineIsAppendedAfterCrLf) {
    win->statusupd("SYS: Hello");
    EXPECT_EQ(activity(), "000: Velmira PRO BETA 3\r\n\r\nSYS: Hello");
}

// Boundary of the size rule: a box holding 9000 characters keeps them, and one holding 9001 is
// emptied before the new text goes in. The activity log puts CRLF before the line, the FTP trace
// adds nothing, and the error log restarts from "Buffer cleared" with CRLF and the clock's time
// before the message.
TEST_F(Logs, NineThousandCharactersAreKeptOneMoreEmptiesTheBox) {
    struct Case { int size; bool emptied; };
    for (const Case c : {Case{9000, false}, Case{9001, true}}) {
        const QString filler(c.size, 'x');
        win->statusbox->set_text(filler);
        win->statusupd("SYS: a");
        EXPECT_EQ(activity(), (c.emptied ? QString() : filler) + "\r\nSYS: a") << c.size;

        win->traceftp->set_text(filler);
        win->OutputText("220 ready");
        EXPECT_EQ(win->traceftp->text(), (c.emptied ? QString() : filler) + "220 ready") << c.size;

        win->errbox->set_text(filler);
        win->log_error("boom");
        EXPECT_EQ(win->errbox->text(), (c.emptied ? QString("Buffer cleared") : filler) + "\r\n13:04:56 boom")
            << c.size;
    }
}

// The real activity log discards every key: typing, deleting, line ends, and pasting or cutting by keyboard.
// The error log takes what is typed.
TEST_F(Logs, TypingIntoTheActivityLogChangesNothing) {
    // The window must be shown and exposed so that the simulated keys reach a focused widget.
    win->form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win->form->widget()));
    // The clipboard holds text, so any paste that got through would change the log.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    const QString start = activity();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Key keys[] = {{Qt::Key_A, {}},
                        {Qt::Key_Backspace, {}},
                        {Qt::Key_Delete, {}},
                        {Qt::Key_Return, {}},
                        {Qt::Key_Space, {}},
                        {Qt::Key_V, Qt::ControlModifier},
                        {Qt::Key_Insert, Qt::ShiftModifier},
                        {Qt::Key_A, Qt::ControlModifier},
                        {Qt::Key_X, Qt::ControlModifier},
                        {Qt::Key_Z, Qt::ControlModifier}};
    QWidget* box = win->statusbox->widget();
    box->setFocus();
    // After each key, plain or with a modifier, the text must still equal what it was before the
    // first key.
    for (const Key& k : keys) {
        QTest::keyClick(box, k.key, k.mods);
        EXPECT_EQ(activity(), start) << k.key;
    }
    // Discarding keys must not stop the program's own appends.
    win->statusupd("SYS: still logging");
    EXPECT_TRUE(activity().endsWith("\r\nSYS: still logging"));

    win->errbox->widget()->setFocus();
    // The cursor goes to the end, so the typed "ab" follows the box's starting "No errors" and its
    // CRLF.
    win->errbox->scroll_to_end();
    QTest::keyClicks(win->errbox->widget(), "ab");
    EXPECT_EQ(win->errbox->text(), "No errors\r\nab");
}

// OutputText writes each piece as given, so the CRLFs come only from the pieces themselves.
TEST_F(Logs, FtpPiecesJoinWithoutAddedLineEnds) {
    win->traceftp->set_text("");
    win->OutputText("USER a");
    win->OutputText("\r\n331 ok\r\n");
    EXPECT_EQ(win->traceftp->text(), "USER a\r\n331 ok\r\n");
}

// A long trace keeps the box's text, and what the box shows, as the pieces joined, emptied once it holds
// more than 9000 characters; the newest line stays in view. Between emptyings a line changes only the end
// of what the box shows: the text already there is not set again.
TEST_F(Logs, FtpLogShowsTheTraceAcrossTheSizeRule) {
    win->form->show();
    // Switches to the FTP log view, so the trace box is the one shown.
    win->menu_ftp_log_Click();
    auto* edit = static_cast<QPlainTextEdit*>(win->traceftp->widget());
    struct Change {
        int position, removed;
    };
    std::vector<Change> changes;
    // The listener owns the connection, so it is dropped when the test ends; each change records
    // where the document changed and how much it removed.
    QObject listener;
    QObject::connect(edit->document(), &QTextDocument::contentsChange, &listener,
                     [&](int position, int removed, int) { changes.push_back({position, removed}); });
    QString expected = win->traceftp->text();
    int emptied = 0;
    // The lines are 12 characters each for i below 10, 13 below 100 and 14 after, 13890 in all, so
    // the 9000 limit is passed once, as checked after the loop.
    for (int i = 0; i < 1000; ++i) {
        const QString line = QStringLiteral("200 Idle %1\r\n").arg(i);
        // Mirrors the rule: the emptying is decided on the size before the line is added.
        const bool emptying = expected.size() > 9000;
        if (emptying) {
            expected.clear();
            ++emptied;
        }
        expected += line;
        // QTextDocument counts one more character than it shows, so the end of the shown text is
        // one less than characterCount.
        const int shown_end = edit->document()->characterCount() - 1;
        changes.clear();
        win->OutputText(line);
        ASSERT_EQ(win->traceftp->text(), expected) << i;
        // Without an emptying, every change must insert at the old end and remove nothing, so the
        // text already there is never set again.
        if (!emptying) {
            ASSERT_FALSE(changes.empty()) << i;
            for (const Change& change : changes) {
                ASSERT_EQ(change.position, shown_end) << i;
                ASSERT_EQ(change.removed, 0) << i;
            }
        }
    }
    EXPECT_EQ(emptied, 1);
    // The plain text edit shows each CRLF as one line break.
    EXPECT_EQ(edit->toPlainText(), QString(expected).replace("\r\n", "\n"));
    // The cursor sits at the end and its rectangle lies in the viewport, so the newest line is in
    // view.
    EXPECT_EQ(edit->textCursor().position(), edit->document()->characterCount() - 1);
    EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect()));
}

// The first error plays error.wav from the program folder because sfx_on is set; with sfx_on
// cleared the second one beeps instead. Each error goes into the error box after a CRLF, stamped
// with the fake clock's time.
TEST_F(Logs, ErrorCountsTurnsTheLabelRedAndPlaysOrBeeps) {
    win->log_error("first");
    EXPECT_EQ(win->st.app.err_count, 1);
    EXPECT_EQ(win->errors->caption(), "1");
    EXPECT_EQ(win->errors->fore_color(), 0x000000FFu);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0], folder.path() + "/error.wav");
    EXPECT_EQ(sound.beeps, 0);
    EXPECT_TRUE(activity().endsWith("\r\nERR: Check the error log for details."));

    win->st.audio.sfx_on = false;
    win->log_error("second");
    EXPECT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_EQ(win->errors->caption(), "2");
    EXPECT_EQ(win->errbox->text(), "No errors\r\n\r\n13:04:56 first\r\n13:04:56 second");
}

// 32767 is the largest 16-bit signed value, and the count must go past it.
TEST_F(Logs, CounterIsNotLimitedToSixteenBits) {
    win->st.app.err_count = 32767;
    win->log_error("x");
    EXPECT_EQ(win->st.app.err_count, 32768);
    EXPECT_EQ(win->errors->caption(), "32768");
}

TEST_F(Logs, StatusPanelText) {
    win->set_status_text("Connecting");
    EXPECT_EQ(win->status->panel_text(2), "Connecting");
    win->clear_status();
    EXPECT_EQ(win->status->panel_text(2), "");
}

// A file that cannot be opened reads as "<missing>", so a failed save shows up as a readable
// mismatch.
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each case names the menu command that shows its box (none for the activity log, shown at start),
// the file, its title, the name used in the activity line and the box itself.
TEST_F(Logs, SaveLogWritesTheShownBoxExactly) {
    struct Case {
        void (vp::velmira::*view)();
        const char* file;
        const char* title;
        const char* log_name;
        tk::TextBox* vp::velmira::*box;
    };
    const Case cases[] = {
        {nullptr, "VPSTATUS.LOG", "Velmira PRO Status Log @ ", "status log", &vp::velmira::statusbox},
        {&vp::velmira::menu_errlog_Click, "VPERR.LOG", "Velmira PRO Error Log @ ", "error log", &vp::velmira::errbox},
        {&vp::velmira::menu_ftp_log_Click, "VPFTP.LOG", "Velmira PRO FTP Log @ ", "FTP log", &vp::velmira::traceftp},
    };
    // The é is given as Latin-1 text, and the save must write it as UTF-8, two bytes, as checked
    // after the loop.
    win->errbox->set_text(QString::fromLatin1("No errors\r\n\r\n01:02:03 caf\xe9"));
    for (const Case& c : cases) {
        if (c.view)
            (win.get()->*c.view)();  // right after start all boxes are visible: the activity log is saved
        const QString text = (win.get()->*c.box)->text();
        win->menu_slog_Click();
        const QString path = folder.path() + "/" + c.file;
        const QByteArray expected = (QString(c.title) + tk::system_time_text(QTime(13, 4, 56)) +
                                     " on 03-07-2024\r\n\r\n" + text + "\r\n").toUtf8();
        EXPECT_EQ(read_all(path), expected) << c.file;
        // The activity log reports the number of QString characters saved and the log's name, then
        // the full path of the file.
        EXPECT_TRUE(activity().endsWith(QString("\r\nSYS: Saving %1 characters in %2\r\nSYS: Log saved as %3")
                                            .arg(text.size()).arg(c.log_name).arg(path)))
            << activity().right(200).toStdString();
    }
    EXPECT_TRUE(read_all(folder.path() + "/VPERR.LOG").endsWith("caf\xc3\xa9\r\n"));
}

// Under a locale with other digits the run's start lines and the title keep their time, and a program
// folder named in another script keeps its name in the saved text.
TEST_F(Logs, SavedLogsKeepEveryCharacter) {
    // Under this locale the clock's time text uses other digits, and the saved start lines and
    // title must keep them.
    clock.set_locale(QLocale(QLocale::Persian, QLocale::Iran));
    const QString time = QString::fromUtf8("\u06f1\u06f3:\u06f0\u06f4:\u06f5\u06f6");
    ASSERT_EQ(clock.time_text(), time);
    // A program folder with a name in another script, which must appear unchanged in the saved
    // activity log.
    const QString tokyo = folder.path() + QString::fromUtf8("/\u6771\u4eac/");
    ASSERT_TRUE(QDir().mkpath(tokyo));
    win->st.app.app_path = tokyo;
    win->st.transfer = {vp::transfer_mode::intranet, "", tokyo + "cam.gif", "", ""};
    // Starting a run writes the start lines with the clock's time into the FTP and activity logs.
    win->menu_run_Click();

    struct Case {
        void (vp::velmira::*view)();
        tk::TextBox* vp::velmira::*box;
        const char* file;
        const char* title;
        QStringList lines;  // each must reach the file whole
    };
    // The FTP log first, so that the saved activity log holds the line naming the folder.
    const Case cases[] = {
        {&vp::velmira::menu_ftp_log_Click, &vp::velmira::traceftp, "VPFTP.LOG", "Velmira PRO FTP Log @ ",
         {"Starting new connection at " + time + "\r\n"}},
        {&vp::velmira::menu_activ_log_Click, &vp::velmira::statusbox, "VPSTATUS.LOG", "Velmira PRO Status Log @ ",
         {"\r\nSYS: Starting at " + time + "\r\n", "\r\nSYS: Log saved as " + tokyo + "VPFTP.LOG"}},
    };
    for (const Case& c : cases) {
        (win.get()->*c.view)();
        const QString text = (win.get()->*c.box)->text();
        win->menu_slog_Click();
        const QByteArray bytes = read_all(tokyo + c.file);
        EXPECT_EQ(bytes.toStdString(), (c.title + time + " on 03-07-2024\r\n\r\n" + text + "\r\n").toStdString())
            << c.file;
        // Each listed line must appear whole in the file decoded as UTF-8.
        for (const QString& line : c.lines)
            EXPECT_TRUE(QString::fromUtf8(bytes).contains(line)) << c.file << " lacks " << line.toStdString();
    }
}

TEST_F(Logs, SavingAnEmptyFtpLog) {
    win->menu_ftp_log_Click();
    win->traceftp->set_text("");
    win->menu_slog_Click();
    const QByteArray bytes = read_all(folder.path() + "/VPFTP.LOG");
    // An empty box still gets the title, a blank line and the closing CRLF.
    EXPECT_TRUE(bytes.endsWith(" on 03-07-2024\r\n\r\n\r\n")) << bytes.toStdString();
    EXPECT_TRUE(activity().contains("\r\nSYS: Saving 0 characters in FTP log\r\nSYS: Log saved as "));
}

TEST_F(Logs, UnwritableFolderLogsTheFailure) {
    // The subfolder does not exist, so the save fails.
    win->st.app.app_path = folder.path() + "/missing/";
    win->menu_slog_Click();
    EXPECT_EQ(win->st.app.err_count, 1);
    EXPECT_TRUE(win->errbox->text().endsWith("\r\n13:04:56 Error saving log"));
    // At that point the activity box holds only the 25 characters of the start line and its CRLF,
    // so the count is 25.
    EXPECT_TRUE(activity().endsWith(QString("\r\nSYS: Saving %1 characters in status log\r\n"
                                            "ERR: Check the error log for details.")
                                        .arg(QString("000: Velmira PRO BETA 3\r\n").size())));
    EXPECT_FALSE(activity().contains("Log saved as"));
}

// Each view command shows its own box and hides the others.
TEST_F(Logs, ViewsShowOneBox) {
    win->menu_errlog_Click();
    EXPECT_TRUE(win->errbox->visible());
    EXPECT_FALSE(win->statusbox->visible());
    EXPECT_FALSE(win->traceftp->visible());
    win->menu_activ_log_Click();
    EXPECT_TRUE(win->statusbox->visible());
    EXPECT_FALSE(win->errbox->visible());
}

}  // namespace
