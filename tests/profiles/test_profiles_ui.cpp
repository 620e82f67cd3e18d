// Saving from the running program and loading into a fresh start, presets, refused files, the panels and
// their right-click rename and delete.
#include <QAccessible>
#include <QDeadlineTimer>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

#include "profiles_fixture.h"

namespace {

using vp::velmira;

// Every setting of a profile, set the way the user sets it where a control exists.
void set_everything(velmira& w, int frame_on) {
    // The values stress the file: a comma in the path, a comma and a quote in the password, and a
    // user name with a leading zero. A draw X of 40000 and a text whose first line begins with "*"
    // are set further down.
    vp::toolbar& t = *w.toolbar;
    vp::imaging_settings& im = w.st.imaging;
    w.hostaddr->set_text("ftp.example.org");
    w.destpath->set_text("/pub/cam, 2");
    w.username->set_text("0123");
    // The comma and the quote reach the file only inside the sealed line; the clear text must not
    // appear there.
    w.password->set_text("pa, ss\"word");
    w.INTERB->set_value(true);
    // 30 s, 2 min and 1 h, so the interval read back is 30 + 120 + 3600.
    t.slider1->set_value(30);
    t.Slider2->set_value(2);
    t.Slider3->set_value(1);
    w.st.capture.chosen_driver = 3;
    t.sfx_picfix();  // off
    im.pip = {15, -25, 4};
    t.pip_fix();  // on
    im.time_stamp.x = 11, im.time_stamp.y = 12, im.date_stamp.x = 21, im.date_stamp.y = 22;
    im.both_stamp.x = 31, im.both_stamp.y = 32, im.text_stamp.x = 41, im.text_stamp.y = 42;
    im.frame_stamp.x = 51, im.frame_stamp.y = 52, im.draw.x = 40000, im.draw.y = 615;
    t.draw_fix();  // picture stamp on
    im.draw.pic = 7;
    t.im_and->set_value(true);
    im.draw.rop = vp::SRCAND;
    // Stamp i gets face faces[i], size 9 + i, bold on odd i and italic on even i, colour 0x102030
    // times i + 1, and rotation 10i - 5. The date stamp (i = 1) gets Times New Roman, "10", bold,
    // not italic, 0x204060 and rotation 5. Its colour box is set to match.
    const std::pair<vp::stamp_settings*, tk::PictureBox*> stamps[] = {
        {&im.time_stamp, t.time_c}, {&im.date_stamp, t.date_c}, {&im.both_stamp, t.both_c},
        {&im.text_stamp, t.txt_c},  {&im.frame_stamp, t.frame_c}};
    const char* faces[] = {"Courier New", "Times New Roman", "Arial", "Courier New", "Arial"};
    for (int i = 0; i < 5; ++i) {
        vp::stamp_settings& s = *stamps[i].first;
        s.font_name = faces[i];
        s.font_size = QString::number(9 + i);
        s.font_bold = i % 2 ? "True" : "False";
        s.font_italic = i % 2 ? "False" : "True";
        s.color = 0x102030u * std::uint32_t(i + 1);
        stamps[i].second->set_back_color(s.color);
        s.rotation = std::int16_t(10 * i - 5);
    }
    w.vflip->set_value(true);
    w.rot->set_value(45);
    t.txtbox_fix();  // on
    // A first line beginning with "*" is allowed, and the comma in the second line makes the
    // writer quote that line.
    t.s_txt->set_text("*Line one\r\nLine, two");
    t.both_fix();    // on
    t.datefix();     // on
    // frame_on decides whether the frame stamp is switched on. That in turn decides whether
    // loading restarts the frame count.
    if (frame_on)
        t.frame_fix();
    // Set after the toggles, so the saved count is 40000 in either case.
    im.frame_count = 40000;
}

// The file minus its password line, and the password it holds.
QByteArray without_password(const QByteArray& bytes) {
    // The fifth line holds the sealed password, and each sealing gives a different line, so files
    // are compared without it. Splitting and joining on LF keeps the CRs.
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeAt(4);
    return lines.join('\n');
}

using ProfilesUi = ProfilesFixture;

TEST_F(ProfilesUi, SavedProfileRestoresEverySettingInAFreshStart) {
    set_everything(*win, 0);
    // Three text lines make 79 lines. Splitting on LF gives one more piece after the last line
    // end.
    win->toolbar->s_txt->set_text("Line one\r\nLine, two\r\nthree");
    win->profile_name->set_text("Lobby");
    win->write_profile("A.VLP");
    EXPECT_TRUE(activity().endsWith("USR: Profile saved ok"));
    const QByteArray saved = file("A.VLP");
    const QList<QByteArray> lines = saved.split('\n');
    ASSERT_EQ(lines.size(), 80);  // 79 lines: a three-line text
    // Index 4 is the password line.
    EXPECT_TRUE(lines[4].startsWith("VPS1:"));
    EXPECT_FALSE(saved.contains("pa, ss"));
    // Index 64 is the third text line, CR kept, and index 65 is the closing star.
    EXPECT_EQ(lines[64], "three\r");
    EXPECT_EQ(lines[65], "*\r");

    restart();
    set_everything(*win, 0);  // the first text line begins with "*", which the reader takes as it is
    win->profile_name->set_text("Lobby");
    win->write_profile("B.VLP");
    restart();
    // No message box may show during a good load.
    dialogs.calls.clear();
    win->load_profile("B.VLP");
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(activity().endsWith("USR: Profile loaded ok"));
    EXPECT_EQ(win->password->text(), "pa, ss\"word");
    EXPECT_EQ(win->st.transfer.destpath, "/pub/cam, 2");
    EXPECT_EQ(win->tmode->caption(), "INTER-B");
    EXPECT_EQ(win->st.schedule.update_interval, 30 + 120 + 3600);
    EXPECT_EQ(win->toolbar->updf->caption(), "30");
    EXPECT_FALSE(win->st.audio.sfx_on);
    EXPECT_EQ(win->st.capture.chosen_driver, 3);
    EXPECT_EQ(win->toolbar->s_txt->text(), "*Line one\r\nLine, two");
    EXPECT_EQ(win->st.imaging.frame_count, 40000);
    EXPECT_EQ(win->st.imaging.draw.x, 40000);
    EXPECT_TRUE(win->st.imaging.draw.on);
    // The inset size of 4 from set_everything.
    EXPECT_EQ(win->toolbar->Slider6->value(), 4);
    // date_c is stamp 1, so its colour is 0x102030 times 2.
    EXPECT_EQ(win->toolbar->date_c->back_color(), 0x102030u * 2);
    EXPECT_TRUE(win->toolbar->im_and->value());
    EXPECT_EQ(win->st.imaging.draw.rop, std::uint32_t(vp::SRCAND));
    EXPECT_TRUE(win->vflip->value());
    EXPECT_EQ(win->st.imaging.fx, vp::image_fx::fx_vflip);
    EXPECT_EQ(win->st.imaging.fx_degrees, 45);
    EXPECT_EQ(win->Label20->caption(), " 45 Deg.");
    // Saved again from the loaded settings: the same file (the sealed password differs by its nonce only).
    win->profile_name->set_text("Lobby");
    win->write_profile("C.VLP");
    EXPECT_EQ(without_password(file("C.VLP")), without_password(file("B.VLP")));
}

// With frame_on 1, the count restarts at 1 and the frame button shows pressed (border style 1).
// With 0, the count stays 40000. Loading the same file twice must not toggle the state back.
TEST_F(ProfilesUi, FrameStampOnRestartsTheCountAndOffKeepsIt) {
    for (const int on : {1, 0}) {
        set_everything(*win, on);
        win->toolbar->s_txt->set_text("x");
        win->profile_name->set_text("F");
        win->write_profile("F.VLP");
        restart();
        win->load_profile("F.VLP");
        EXPECT_EQ(win->st.imaging.frame_count, on ? 1 : 40000);
        EXPECT_EQ(win->toolbar->tlb_framenum->border_style(), on);
        win->load_profile("F.VLP");  // twice is the same as once
        EXPECT_EQ(win->toolbar->tlb_framenum->border_style(), on);
        // The inset was switched on in set_everything, so its button stays pressed.
        EXPECT_EQ(win->toolbar->tlb_pip->border_style(), 1);
        restart();
    }
}

TEST_F(ProfilesUi, LaterOfTwoSelectedEffectsWinsAndAnUnknownRopKeepsTheOption) {
    win->profile_name->set_text("Fx");
    win->write_profile("X.VLP");
    QList<QByteArray> lines = file("X.VLP").split('\n');
    // Two effect booleans are set at once, and the raster operation line gets a value that matches
    // no known operation.
    lines[56] = "True\r";   // Horiz. Flip
    lines[58] = "True\r";   // Rotate
    lines[29] = " 12345 \r";  // no raster operation
    put("X.VLP", lines.join('\n'));
    // Set before the load. An unknown raster operation must leave this option as it was, while the
    // number itself is kept.
    win->toolbar->im_black->set_value(true);
    win->load_profile("X.VLP");
    // Of the two effects set, the later one in the file wins and the earlier one is cleared.
    EXPECT_TRUE(win->r_rot->value());
    EXPECT_FALSE(win->hflip->value());
    EXPECT_EQ(win->st.imaging.fx, vp::image_fx::fx_rotate);
    EXPECT_TRUE(win->rot->enabled());
    EXPECT_EQ(win->st.imaging.draw.rop, 12345u);
    EXPECT_TRUE(win->toolbar->im_black->value());
}

TEST_F(ProfilesUi, EmptyStampTextIsSavedAsABlankThatTheBoxKeeps) {
    win->profile_name->set_text("Empty");
    win->write_profile("E.VLP");
    // Saving puts the blank that the file holds into the box as well.
    EXPECT_EQ(win->toolbar->s_txt->text(), " ");
    // 76 lines plus the one blank.
    EXPECT_EQ(file("E.VLP").count('\n'), 77);
    restart();
    win->load_profile("E.VLP");
    // Reading the blank back gives an empty box.
    EXPECT_EQ(win->toolbar->s_txt->text(), "");
}

TEST_F(ProfilesUi, PresetLeavesTransferIntervalDriverSoundAndModeAlone) {
    set_everything(*win, 0);
    win->toolbar->s_txt->set_text("Preset text");
    win->write_preset("P.VLP", "Inverted");
    EXPECT_TRUE(activity().endsWith("USR: Preset saved ok"));
    ASSERT_FALSE(file("P.VLS").isEmpty());
    restart();
    // Set after the restart and before loading. The preset holds only placeholders for transfer,
    // interval, sound, driver and mode, so all of these must keep their values.
    win->hostaddr->set_text("keep.example.org");
    win->intranet->set_value(true);
    win->load_preset("P.VLS");
    EXPECT_TRUE(activity().endsWith("USR: Preset loaded ok"));
    EXPECT_EQ(win->hostaddr->text(), "keep.example.org");
    EXPECT_EQ(win->tmode->caption(), "INTRANET");
    EXPECT_EQ(win->st.schedule.update_interval, 5);
    EXPECT_TRUE(win->st.audio.sfx_on);
    EXPECT_EQ(win->st.capture.chosen_driver, 0);
    EXPECT_EQ(win->toolbar->s_txt->text(), "Preset text");
    EXPECT_EQ(win->st.imaging.time_stamp.font_name, "Courier New");
    EXPECT_EQ(win->st.imaging.draw.pic, 7);
}

TEST_F(ProfilesUi, UninstalledFontsFallBackWithTheirLines) {
    win->st.imaging.time_stamp.font_name = "No Such Face";
    win->st.imaging.both_stamp.font_name = "arial";  // letter case counts
    win->profile_name->set_text("Fonts");
    win->write_profile("N.VLP");
    win->write_preset("N.VLP", "Fonts");
    restart();
    win->load_profile("N.VLP");
    EXPECT_TRUE(activity().contains("SYS: Font No Such Face not installed, resetting.\r\n"
                                    "SYS: Font arial not installed, resetting.\r\nUSR: Profile loaded ok"));
    const vp::stamp_settings& time = win->st.imaging.time_stamp;
    // A face that is not installed resets all four font lines of that stamp, not the face alone.
    EXPECT_EQ(QStringList({time.font_name, time.font_size, time.font_bold, time.font_italic}),
              QStringList({"Arial", "14", "True", "False"}));
    EXPECT_EQ(win->st.imaging.date_stamp.font_size, "8");  // an installed face keeps its own
    win->load_preset("N.VLS");
    EXPECT_TRUE(activity().contains("SYS: Font arial not installed, restting.\r\nUSR: Preset loaded ok"));
}

struct Refused {
    const char* name;
    std::function<void(ProfilesFixture&)> make;  // leaves a bad "X.VLP"
};

class RefusedFiles : public ProfilesFixture, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedFiles, ShowTheMessageAndChangeNothing) {
    set_everything(*win, 0);
    win->toolbar->s_txt->set_text("good");
    win->profile_name->set_text("Good");
    // A good file that some cases copy and spoil.
    win->write_profile("G.VLP");
    restart();
    GetParam().make(*this);
    // The state before the failed load is saved so it can be compared with the state after it.
    win->profile_name->set_text("Before");
    win->write_profile("before.VLP");
    dialogs.calls.clear();
    // A refused load must add nothing to the activity log.
    const qsizetype lines_before = activity().size();
    win->load_profile("X.VLP");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "The selected profile could not be loaded.  Please verify the file and try again.");
    EXPECT_EQ(dialogs.calls[0].style, 16);
    EXPECT_EQ(dialogs.calls[0].title, "Velmira Profile Manager");
    EXPECT_EQ(activity().size(), lines_before);
    win->write_profile("after.VLP");
    // Saving after the refused load gives the same file, so nothing from the bad file was applied.
    EXPECT_EQ(without_password(file("after.VLP")), without_password(file("before.VLP")));
}

// line is 1-based. The CR goes back on because splitting on LF leaves it at the end of each line.
QByteArray good_with_line(ProfilesFixture& f, int line, const QByteArray& value) {
    QList<QByteArray> lines = f.file("G.VLP").split('\n');
    lines[line - 1] = value + "\r";
    return lines.join('\n');
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFiles,
    ::testing::Values(
        Refused{"Missing", [](ProfilesFixture&) {}},
        Refused{"Truncated", [](ProfilesFixture& f) { f.put("X.VLP", f.file("G.VLP").left(f.file("G.VLP").size() / 2)); }},
        Refused{"BadBooleanAtTheEnd", [](ProfilesFixture& f) { f.put("X.VLP", good_with_line(f, 71, "Maybe")); }},
        Refused{"SliderOutOfRange", [](ProfilesFixture& f) { f.put("X.VLP", good_with_line(f, 7, " 75 ")); }},
        Refused{"ShiftedByAComma", [](ProfilesFixture& f) { f.put("X.VLP", good_with_line(f, 35, "Arial, x")); }},
        Refused{"DamagedElsewhereWithAPasswordOfAnotherKey",
                [](ProfilesFixture& f) {
                    // A sealer with its own key file below the test folder, so its sealed line
                    // does not open with the fixture's key.
                    seal::SodiumSealer other((f.folder.path() + "/other/velpro/seal.key").toStdString());
                    QString line;
                    ASSERT_TRUE(other.seal("pw", &line));
                    QList<QByteArray> lines = good_with_line(f, 71, "Maybe").split('\n');
                    lines[4] = line.toLatin1() + "\r";
                    f.put("X.VLP", lines.join('\n'));
                }},
        Refused{"Fifo",
                [](ProfilesFixture& f) {
                    ASSERT_EQ(mkfifo(QFile::encodeName(f.folder.filePath("X.VLP")).constData(), 0600), 0);
                }},
        Refused{"Binary", [](ProfilesFixture& f) { f.put("X.VLP", QByteArray(3000, '\x01')); }}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// ---- passwords this user's key cannot open ---------------------------------------------------------------

class UnopenedPasswords;

struct Unopened {
    const char* name;
    // After "A.VLP" was saved under the fixture's key: makes its password line one that cannot be opened here.
    std::function<void(UnopenedPasswords&)> make;
    const char* why;  // the error log's reason; %1 is the test folder
};

void PrintTo(const Unopened& c, std::ostream* os) { *os << c.name; }

class UnopenedPasswords : public ProfilesFixture, public ::testing::WithParamInterface<Unopened> {
public:
    std::string key_file() const { return (folder.path() + "/key/velpro/seal.key").toStdString(); }
    std::string key_folder() const { return (folder.path() + "/key/velpro").toStdString(); }
    // Another user's key, or this user's in a new config folder, below the test folder.
    seal::SodiumSealer& use_key_at(const QString& file) {
        // The sealer is owned by the fixture and only pointed to by services, so it lives as long
        // as the test.
        other = std::make_unique<seal::SodiumSealer>((folder.path() + file).toStdString());
        services.sealer = other.get();
        return *other;
    }

private:
    std::unique_ptr<seal::SodiumSealer> other;
};

// Every other setting loads; the password is left empty; one error-log line names the file and the reason and
// gives away no secret; no failure box.
TEST_P(UnopenedPasswords, LoadEverythingElseAndSayWhy) {
    set_everything(*win, 0);
    win->toolbar->s_txt->set_text("Line one\r\nLine two");
    win->profile_name->set_text("Lobby");
    win->write_profile("A.VLP");
    const QByteArray saved = file("A.VLP");
    // The fifth line, with its CR trimmed.
    const QByteArray sealed = saved.split('\n')[4].trimmed();
    ASSERT_TRUE(sealed.startsWith("VPS1:"));
    restart();
    GetParam().make(*this);
    // The load must clear this typed text, not leave it in the box.
    win->password->set_text("typed before");
    dialogs.calls.clear();
    win->load_profile("A.VLP");

    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(activity().endsWith("ERR: Check the error log for details.\r\nUSR: Profile loaded ok"))
        << activity().toStdString();
    EXPECT_EQ(win->password->text(), "");
    EXPECT_EQ(win->st.transfer.password, "");
    EXPECT_EQ(win->st.app.err_count, 1);
    const QString log = win->errbox->text();
    EXPECT_EQ(log.count("\r\n"), 2) << log.toStdString();  // "No errors" and one line
    EXPECT_TRUE(log.endsWith(" Loaded " + folder.filePath("A.VLP") + " without its password: " +
                             QString(GetParam().why).arg(folder.path())))
        << log.toStdString();
    EXPECT_FALSE(log.contains("pa, ss"));
    // Sixteen characters of the sealed payload after "VPS1:" must not appear in the log either.
    EXPECT_FALSE(log.contains(QString::fromLatin1(sealed.mid(5, 16))));
    // Saved again where sealing works, it is the same file but for the password.
    seal::FakeSealer working;
    services.sealer = &working;
    win->profile_name->set_text("Lobby");
    win->write_profile("B.VLP");
    EXPECT_EQ(without_password(file("B.VLP")), without_password(saved));
}

// Each case blocks the password another way, and the reason text names the check that failed, with
// the test folder in place of %1.
INSTANTIATE_TEST_SUITE_P(
    Keys, UnopenedPasswords,
    ::testing::Values(
        Unopened{"AnotherUsersKey",
                 [](UnopenedPasswords& t) {
                     QString line;
                     // The window now seals and opens with another key; that key must be able to
                     // seal.
                     ASSERT_TRUE(t.use_key_at("/other/velpro/seal.key").seal("theirs", &line));
                 },
                 "the sealed line does not open with the key file %1/other/velpro/seal.key: it was sealed by "
                 "another user or with another key, or altered"},
        Unopened{"NoKeyYetInANewConfigFolder",
                 [](UnopenedPasswords& t) { t.use_key_at("/new/velpro/seal.key"); },
                 "the key folder %1/new/velpro does not exist"},
        Unopened{"KeyFileOpenToOthers",
                 [](UnopenedPasswords& t) { ASSERT_EQ(chmod(t.key_file().c_str(), 0644), 0); },
                 "the key file %1/key/velpro/seal.key is open to other users (mode 0644)"},
        Unopened{"KeyFileIsALink",
                 [](UnopenedPasswords& t) {
                     const std::string key = t.key_file();
                     // The key is moved aside and a symbolic link to it takes its place. The key's
                     // content is unchanged, but the link is refused.
                     ASSERT_EQ(rename(key.c_str(), (key + ".real").c_str()), 0);
                     ASSERT_EQ(symlink((key + ".real").c_str(), key.c_str()), 0);
                 },
                 "the key file %1/key/velpro/seal.key is a symbolic link"},
        Unopened{"KeyFileIsAFolder",
                 [](UnopenedPasswords& t) {
                     const std::string key = t.key_file();
                     ASSERT_EQ(unlink(key.c_str()), 0);
                     ASSERT_EQ(mkdir(key.c_str(), 0700), 0);
                 },
                 "the key file %1/key/velpro/seal.key is not a regular file"},
        Unopened{"KeyFolderOpenToOthers",
                 [](UnopenedPasswords& t) { ASSERT_EQ(chmod(t.key_folder().c_str(), 0755), 0); },
                 "the key folder %1/key/velpro is open to other users (mode 0755)"},
        Unopened{"MalformedSealedLine",
                 [](UnopenedPasswords& t) {
                     QList<QByteArray> lines = t.file("A.VLP").split('\n');
                     lines[4] = "VPS1:not*a*sealed*value\r";
                     t.put("A.VLP", lines.join('\n'));
                 },
                 "the sealed line is malformed"}),
    [](const ::testing::TestParamInfo<Unopened>& info) { return std::string(info.param.name); });

// At start-up the loader opens; Select ends with the profile applied, its password left empty.
TEST_F(ProfilesUi, StartUpLoadsAProfileOfAnotherKeyWithoutItsPassword) {
    set_everything(*win, 0);
    win->toolbar->s_txt->set_text("Lobby text");
    win->profile_name->set_text("Lobby");
    win->write_profile("A.VLP");
    // A key other than the one A.VLP was sealed with.
    seal::SodiumSealer other((folder.path() + "/other/velpro/seal.key").toStdString());
    // The window is destroyed and the setup runs again for a fresh start. The sealer is swapped
    // before start-up begins.
    win.reset();
    CoreFixture::SetUp();
    services.sealer = &other;
    // Yes answers "Load selected profile?".
    dialogs.msgbox_answers = {tk::kAnswerYes};
    bool selected = false;
    // Fires every millisecond while start-up runs, and clicks Select once the loader is visible.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (win->prof_load->visible() && !selected) {
            selected = true;
            win->Command13->click();
        }
    });
    user.start(1);
    QTimer watchdog;  // a failing case cannot hang
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { win->prof_load->hide(); });
    watchdog.start(5000);
    // The timers fire while this runs; only then can selected become true.
    win->load_step();

    EXPECT_TRUE(selected);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Load selected profile?");
    EXPECT_TRUE(activity().endsWith("SYS: 1 profiles detected\r\nERR: Check the error log for details.\r\n"
                                    "USR: Profile loaded ok"))
        << activity().toStdString();
    EXPECT_EQ(win->hostaddr->text(), "ftp.example.org");
    EXPECT_EQ(win->username->text(), "0123");
    EXPECT_EQ(win->password->text(), "");
    EXPECT_EQ(win->tmode->caption(), "INTER-B");
    EXPECT_EQ(win->st.schedule.update_interval, 30 + 120 + 3600);
    EXPECT_EQ(win->toolbar->s_txt->text(), "Lobby text");
    EXPECT_EQ(win->st.imaging.time_stamp.font_name, "Courier New");
    EXPECT_TRUE(win->toolbar->form->visible());  // start-up went on past the loader
}

// The rename copies a sealed password line as it stands: it needs no key, and the key that sealed it still
// opens it afterwards.
TEST_F(ProfilesUi, RenameCarriesAPasswordThisKeyCannotOpen) {
    win->password->set_text("s3cret");
    win->profile_name->set_text("Theirs");
    win->write_profile("1.VLP");
    const QByteArray before = file("1.VLP");
    // A key path that does not exist yet.
    const QString new_key = folder.path() + "/new/velpro/seal.key";
    seal::SodiumSealer fresh(new_key.toStdString());
    services.sealer = &fresh;
    dialogs.popup_answers = {"rename_profile"};
    dialogs.input_answers = {"Mine now"};
    run_panel([&] { win->menu_lsettings_Click(); }, [&] {
        win->form->show();
        tk::pump();
        right_click(win->prof_select, 0);
        EXPECT_EQ(win->prof_select->items(), std::vector<QString>{"Mine now"});
        win->Command12->click();
    });
    QByteArray expected = before;
    expected.replace("Theirs", "Mine now");
    // Only the description changes; the sealed line is copied as it stood.
    EXPECT_EQ(file("1.VLP"), expected);
    EXPECT_FALSE(QFile::exists(new_key));  // no key was made for it
    // Back to the fixture's own sealer, which sealed the password and so opens it again.
    services.sealer = sealer.get();
    win->password->set_text("");
    win->load_profile("1.VLP");
    EXPECT_EQ(win->password->text(), "s3cret");
}

TEST_F(ProfilesUi, FailedWritesKeepTheOldFileAndSayso) {
    win->profile_name->set_text("One");
    win->write_profile("W.VLP");
    const QByteArray before = file("W.VLP");
    // Every write fails as if the disk were full.
    win->write_ops.write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    win->profile_name->set_text("Two");
    dialogs.calls.clear();
    win->write_profile("W.VLP");
    win->write_preset("W.VLP", "Two");
    // One message for the profile and one for the preset.
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].text, "The selected profile could not be saved.");
    EXPECT_EQ(dialogs.calls[0].style, 16);
    EXPECT_EQ(dialogs.calls[0].title, "Velmira Profile Manager");
    EXPECT_EQ(dialogs.calls[1].text, "The selected preset could not be saved.");
    EXPECT_EQ(dialogs.calls[1].title, "Velmira Preset Manager");
    EXPECT_EQ(file("W.VLP"), before);
    EXPECT_FALSE(QFile::exists(folder.filePath("W.VLS")));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"W.VLP"}));
    // No sealing service: no profile, never a clear password.
    win->write_ops = profiles::WriteOps::system();
    services.sealer = nullptr;
    win->write_profile("Z.VLP");
    EXPECT_FALSE(QFile::exists(folder.filePath("Z.VLP")));
}

// A stamp text of lines of 1000 characters and a shorter last one that takes `bytes` bytes of a file, its line
// ends included.
QString text_of_bytes(qsizetype bytes) {
    // Each full line is 1000 characters plus CRLF, 1002 bytes. Lines are added while more than
    // 1005 bytes remain, so the last line keeps at least 2 characters. For 2500 bytes, two full
    // lines take 2004; the 496 left are 494 "y" characters and a line end.
    const QString line(1000, QLatin1Char('x'));
    QString text;
    for (; bytes > 1002 + 3; bytes -= 1002)
        text += line + "\r\n";
    return text + QString(bytes - 2, QLatin1Char('y'));
}

struct Unsaved {
    const char* name;
    std::function<void(ProfilesFixture&)> spoil;  // after a good W.VLP and W.VLS were saved
    const char* preset;  // the preset's description, or nullptr for a profile
    const char* why;  // the error log's reason, after "Could not save <path>: "
};

void PrintTo(const Unsaved& c, std::ostream* os) { *os << c.name; }

class UnsavedFiles : public ProfilesFixture, public ::testing::WithParamInterface<Unsaved> {};

// A value the reader would take back otherwise, or a password that cannot be sealed: the file is neither written
// nor replaced, the writer's message shows, the error log says why and no "saved ok" line is logged.
TEST_P(UnsavedFiles, KeepTheOldFileAndSayWhy) {
    const Unsaved& c = GetParam();
    win->profile_name->set_text("Good");
    win->write_profile("W.VLP");
    win->write_preset("W.VLP", "Good");
    // The good file of the kind about to be written, to compare with afterwards.
    const QByteArray before = file(c.preset ? "W.VLS" : "W.VLP");
    ASSERT_FALSE(before.isEmpty());
    c.spoil(*this);
    const qsizetype activity_before = activity().size();
    dialogs.calls.clear();
    if (c.preset)
        win->write_preset("W.VLP", c.preset);
    else
        win->write_profile("W.VLP");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, c.preset ? "The selected preset could not be saved."
                                              : "The selected profile could not be saved.");
    EXPECT_EQ(file(c.preset ? "W.VLS" : "W.VLP"), before);
    // Only the two good files remain: nothing new and no temporary file.
    EXPECT_EQ(files("*"), (QStringList{"W.VLP", "W.VLS"}));
    // Only the activity logged during this save is searched.
    EXPECT_FALSE(activity().mid(activity_before).contains("saved ok"));
    const QString path = folder.filePath(c.preset ? "W.VLS" : "W.VLP");
    EXPECT_TRUE(win->errbox->text().endsWith("Could not save " + path + ": " + QString(c.why).arg(folder.path())))
        << win->errbox->text().toStdString();
}

// Cases: a later stamp line beginning with "*", a server with both a comma and a quote, and a
// preset description with a line break. A key file open to others makes sealing fail. A text that
// pushes the file to kMaxFileBytes is too big once the other lines are added, for a profile and
// for a preset.
INSTANTIATE_TEST_SUITE_P(
    Values, UnsavedFiles,
    ::testing::Values(
        Unsaved{"LaterStampLineBeginningWithAStar",
                [](ProfilesFixture& f) { f.win->toolbar->s_txt->set_text("one\r\n*two"); }, nullptr,
                "line 2 of the stamp text begins with \"*\", which would end the text there"},
        Unsaved{"ServerWithCommaAndQuote", [](ProfilesFixture& f) { f.win->hostaddr->set_text("ftp.a,\"b"); }, nullptr,
                "the FTP server holds both a comma and a double quote"},
        Unsaved{"PresetDescriptionWithALineBreak", [](ProfilesFixture&) {}, "Two\r\nlines",
                "the description holds a line break"},
        Unsaved{"KeyOpenToOthers",
                [](ProfilesFixture& f) {
                    ASSERT_EQ(chmod(QFile::encodeName(f.folder.filePath("key/velpro/seal.key")).constData(), 0644), 0);
                },
                nullptr,
                "the password cannot be sealed: the key file %1/key/velpro/seal.key is open to other users (mode 0644)"},
        Unsaved{"ProfileBeyondWhatTheReaderTakes",
                [](ProfilesFixture& f) { f.win->toolbar->s_txt->set_text(text_of_bytes(profiles::kMaxFileBytes)); },
                nullptr, "the stamp text makes the file too big to load (more than 1048576 bytes)"},
        Unsaved{"PresetBeyondWhatTheReaderTakes",
                [](ProfilesFixture& f) { f.win->toolbar->s_txt->set_text(text_of_bytes(profiles::kMaxFileBytes)); },
                "Big", "the stamp text makes the file too big to load (more than 1048576 bytes)"}),
    [](const ::testing::TestParamInfo<Unsaved>& info) { return std::string(info.param.name); });

// A file of exactly the size the reader takes saves and loads back; one byte more is refused (above).
TEST_F(ProfilesUi, AFileAtTheReadersLimitSavesAndLoadsBack) {
    for (const bool preset : {false, true}) {
        const QString name = preset ? "L.VLS" : "L.VLP";
        const auto save = [&] {
            if (preset)
                win->write_preset("L.VLP", "Limit");
            else
                win->write_profile("L.VLP");
        };
        win->profile_name->set_text("Limit");
        win->toolbar->s_txt->set_text("x");
        save();
        // The file with text "x", less three bytes: the "x" and its CRLF.
        const qsizetype rest = file(name).size() - 3;  // the file without its text line "x"
        // text_of_bytes fills the remaining room, so the saved file is exactly kMaxFileBytes.
        const QString text = text_of_bytes(profiles::kMaxFileBytes - rest);
        win->toolbar->s_txt->set_text(text);
        save();
        EXPECT_TRUE(activity().endsWith(preset ? "USR: Preset saved ok" : "USR: Profile saved ok"));
        EXPECT_EQ(file(name).size(), profiles::kMaxFileBytes);
        win->toolbar->s_txt->set_text("other");
        if (preset)
            win->load_preset(name);
        else
            win->load_profile(name);
        EXPECT_TRUE(activity().endsWith(preset ? "USR: Preset loaded ok" : "USR: Profile loaded ok"));
        EXPECT_TRUE(win->toolbar->s_txt->text() == text);
    }
}

// ---- panels ----------------------------------------------------------------------------------------------

TEST_F(ProfilesUi, SavePathNamesFromTheClockNeverReplacesAndAsksForThePreset) {
    // 16:05:30 on 13 December gives 1213165; the seconds do not appear in the name.
    clock.set_date(QDate(2024, 12, 13));
    clock.set_time_of_day(QTime(16, 5, 30));
    dialogs.msgbox_answers = {tk::kAnswerYes, tk::kAnswerOk, tk::kAnswerYes};
    // "a, b" is refused for its comma, and "Security" is taken at the next prompt.
    dialogs.input_answers = {"a, b", "Security"};
    const bool closed = run_panel([&] { win->menu_ssettings_Click(); },
                                  [&] {
                                      win->profile_name->set_text("First");
                                      win->c_preset->set_enabled(true);
                                      win->c_preset->set_value(1);
                                      win->Command3->click();
                                  });
    EXPECT_TRUE(closed);
    EXPECT_EQ(files("*.VL?"), (QStringList{"1213165.VLP", "1213165.VLS"}));
    EXPECT_EQ(profiles::first_field(folder.filePath("1213165.VLS")), "Security");
    ASSERT_GE(dialogs.calls.size(), 4u);
    EXPECT_EQ(dialogs.calls[0].text, "Save current profile?");
    EXPECT_EQ(dialogs.calls[0].style, 4 + 32);
    EXPECT_EQ(dialogs.calls[0].title, "Save Velmira Profile");
    EXPECT_EQ(dialogs.calls[1].kind, "inputbox");
    EXPECT_EQ(dialogs.calls[1].text, "Please enter a name for your new preset\r\n"
                                     "eg: 320x240 - Inverted security camera stamp w/ date & time");
    EXPECT_EQ(dialogs.calls[1].title, "Name Preset");
    EXPECT_EQ(dialogs.calls[2].text, "You cannot use commas in a preset definition.");
    EXPECT_EQ(dialogs.calls[2].style, 48);

    // The same minute again: a letter, never a replaced file; No saves nothing.
    dialogs.msgbox_answers = {tk::kAnswerNo};
    run_panel([&] { win->menu_ssettings_Click(); }, [&] {
        win->profile_name->set_text("Refused");
        win->Command3->click();
    });
    dialogs.msgbox_answers = {tk::kAnswerYes};
    run_panel([&] { win->menu_ssettings_Click(); }, [&] {
        win->profile_name->set_text("Second");
        win->Command3->click();
    });
    // The second save in the same minute gets the suffix A. The refused save made no file.
    EXPECT_EQ(files("*.VL?"), (QStringList{"1213165.VLP", "1213165.VLS", "1213165A.VLP"}));
    EXPECT_EQ(profiles::first_field(folder.filePath("1213165.VLP")), "First");
    EXPECT_EQ(profiles::first_field(folder.filePath("1213165A.VLP")), "Second");
}

TEST_F(ProfilesUi, NameBoxKeys) {
    run_panel([&] { win->menu_ssettings_Click(); }, [&] {
        int key = 'a';
        // The key is passed by reference; the handler sets it to 0 to swallow it.
        win->profile_name_KeyPress(key);
        EXPECT_FALSE(win->c_preset->enabled());  // judged on the text before the key
        win->profile_name->set_text("a");
        key = ',';
        // A comma is swallowed, not typed.
        win->profile_name_KeyPress(key);
        EXPECT_EQ(key, 0);
        EXPECT_TRUE(win->c_preset->enabled());
        // Esc is swallowed and closes the panel.
        key = 27;
        win->profile_name_KeyPress(key);
        EXPECT_EQ(key, 0);
        EXPECT_FALSE(win->prof_save->visible());
    });
    // Enter with an empty box does nothing; Save with an empty name closes silently.
    dialogs.calls.clear();
    run_panel([&] { win->menu_ssettings_Click(); }, [&] {
        int key = 13;
        win->profile_name_KeyPress(key);
        // Enter with an empty box does not close the panel.
        EXPECT_TRUE(win->prof_save->visible());
        win->Command3->click();
    });
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(files("*.VLP").isEmpty());
}

TEST_F(ProfilesUi, LoaderListsByNameLoadsTheSelectionAndCopesWithAVanishedFile) {
    // 2.VLP is written first, so the listed order is not the writing order.
    for (const char* d : {"Second", "First"}) {
        win->profile_name->set_text(d);
        win->write_profile(QString(d == QString("First") ? "1.VLP" : "2.VLP"));
    }
    put("3.VLP", "");  // unreadable first field: listed empty, in step with its file
    dialogs.msgbox_answers = {tk::kAnswerNo, tk::kAnswerYes};
    run_panel([&] { win->menu_lsettings_Click(); }, [&] {
        // The list shows descriptions, with an empty entry for the empty file, and the first entry
        // is selected.
        EXPECT_EQ(win->prof_select->items(), (std::vector<QString>{"First", "Second", ""}));
        EXPECT_EQ(win->prof_select->list_index(), 0);
        EXPECT_TRUE(win->Command13->enabled());
        win->prof_select->set_list_index(1);
        win->Command13->click();  // No: stays open
        EXPECT_TRUE(win->prof_load->visible());
        win->Command13->click();  // Yes
    });
    EXPECT_TRUE(activity().endsWith("USR: Profile loaded ok"));
    EXPECT_EQ(dialogs.calls[0].text, "Load selected profile?");
    EXPECT_EQ(dialogs.calls[0].title, "Load Velmira Profile");

    dialogs.calls.clear();
    dialogs.msgbox_answers = {tk::kAnswerYes};
    run_panel([&] { win->menu_lsettings_Click(); }, [&] {
        // The file vanishes after the list is filled. The double click must end in the load
        // failure message.
        QFile::remove(folder.filePath("1.VLP"));
        win->prof_select->on_dbl_click();
    });
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].text, "The selected profile could not be loaded.  Please verify the file and try again.");
}

TEST_F(ProfilesUi, RightClickSelectsTheEntryThenRenamesOrDeletesIt) {
    for (const char* name : {"1.VLP", "2.VLP", "3.VLP"}) {
        win->profile_name->set_text(QString("Profile ") + name[0]);
        win->write_profile(name);
    }
    const QByteArray before = file("2.VLP");
    // In order: rename entry 1 (the comma refused, then "Renamed"), delete entry 2 answered No,
    // then delete entry 2 answered Yes.
    dialogs.popup_answers = {"rename_profile", "delete_profile", "delete_profile"};
    dialogs.input_answers = {"New, name", "Renamed"};
    dialogs.msgbox_answers = {tk::kAnswerOk, tk::kAnswerNo, tk::kAnswerYes};
    run_panel([&] { win->menu_lsettings_Click(); }, [&] {
        win->form->show();
        tk::pump();
        right_click(win->prof_select, 1);
        EXPECT_EQ(win->prof_select->items(), (std::vector<QString>{"Profile 1", "Renamed", "Profile 3"}));
        right_click(win->prof_select, 2);  // No
        EXPECT_EQ(win->prof_select->list_count(), 3);
        right_click(win->prof_select, 2);  // Yes
        EXPECT_EQ(win->prof_select->items(), (std::vector<QString>{"Profile 1", "Renamed"}));
        win->Command12->click();
    });
    QByteArray expected = before;
    expected.replace("Profile 2", "Renamed");
    // The rename changed only the description of 2.VLP.
    EXPECT_EQ(file("2.VLP"), expected);
    EXPECT_FALSE(QFile::exists(folder.filePath("3.VLP")));
    EXPECT_EQ(dialogs.calls[1].text, "Please enter a new profile name");
    EXPECT_EQ(dialogs.calls[2].text, "You cannot use commas in a profile definition.");
    EXPECT_EQ(dialogs.calls[2].title, "Velmira Profile Manager");
    EXPECT_EQ(dialogs.calls[5].text, "Are you sure?");
    EXPECT_EQ(dialogs.calls[5].title, "Delete Velmira Profile");
}

TEST_F(ProfilesUi, PresetManagerRenameFailureAndDeletingTheLastClosesIt) {
    // 25 text lines give 76 + 25 = 101 fields, one more than the rename store holds, so the rename
    // fails.
    win->toolbar->s_txt->set_text(QString("x\r\n").repeated(24) + "y");  // 25 lines: 101 fields
    win->write_preset("L.VLP", "Long");
    const QByteArray before = file("L.VLS");
    dialogs.popup_answers = {"rename_preset", "delete_preset"};
    dialogs.input_answers = {"Short"};
    dialogs.msgbox_answers = {tk::kAnswerOk, tk::kAnswerYes};
    const bool closed = run_panel([&] { win->presetz(); }, [&] {
        EXPECT_TRUE(win->preset_ok->enabled());
        right_click(win->pset_select, 0);
        EXPECT_EQ(file("L.VLS"), before);  // the failed rename left the file as it was
        right_click(win->pset_select, 0);
    });
    EXPECT_TRUE(closed);  // the last preset went, and with it the panel
    // The rename error names the file by its full path.
    EXPECT_EQ(dialogs.calls[2].text, "An error occurred while renaming the file " + folder.path() + "/L.VLS");
    EXPECT_EQ(dialogs.calls[2].title, "Velmira PRO");
    EXPECT_EQ(dialogs.calls[4].title, "Delete Velmira Preset");
    EXPECT_TRUE(files("*.VLS").isEmpty());

    // With none, Select is disabled; Esc closes.
    run_panel([&] { win->presetz(); }, [&] {
        EXPECT_FALSE(win->preset_ok->enabled());
        int key = 27;
        win->pset_select_KeyPress(key);
    });
    EXPECT_FALSE(win->pset_mgr->visible());
}

// The user's paste into a box: the clipboard's text and Ctrl+V.
void paste(QWidget* box, const QString& text) {
    // Sets the clipboard and sends Ctrl+V, so the text enters as a user's paste, line breaks
    // included.
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// A description pasted with its line breaks is saved on one line, and the profile loads.
TEST_F(ProfilesUi, NamePastedWithLineBreaksSavesOneLine) {
    show_active();
    dialogs.msgbox_answers = {tk::kAnswerYes};
    run_panel([&] { win->menu_ssettings_Click(); }, [&] {
        // Both CRLF and a lone LF become one space each.
        paste(win->profile_name->widget(), "Lobby\r\n[30 sec]\nUSB cam");
        win->Command3->click();
    });
    ASSERT_EQ(files("*.VLP").size(), 1);
    const QString name = files("*.VLP").front();
    // A one-line description with the default blank text gives 77 lines.
    EXPECT_EQ(file(name).count('\n'), 77);
    EXPECT_EQ(profiles::first_field(folder.filePath(name)), "Lobby [30 sec] USB cam");
    win->load_profile(name);
    EXPECT_TRUE(activity().endsWith("USR: Profile loaded ok"));
}

// The save path on the real dialogs: the preset prompt shows as written, "&" included, and a description
// pasted with its line breaks makes a preset on one line.
TEST_F(ProfilesUi, PresetPromptOnTheRealDialogs) {
    tk::QtDialogs real;
    services.dialogs = &real;
    QString prompt;
    QTimer answer;
    // After five seconds any box still open is rejected.
    const QDeadlineTimer deadline(5000);
    // Every box that shows is answered (Yes where it asks, else OK), so a failing case cannot hang.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        if (deadline.hasExpired()) {
            modal->reject();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes ? yes : box->button(QMessageBox::Ok))->click();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            // Reads the prompt as its label exposes it, which gives the text as written.
            prompt = QAccessible::queryAccessibleInterface(input->findChild<QLabel*>())->text(QAccessible::Name);
            // The name goes in through a real paste, so its line breaks meet the real line edit.
            paste(input->findChild<QLineEdit*>(), "Inverted\r\nsecurity cam");
            input->accept();
        }
    });
    answer.start(5);
    run_panel([&] { win->menu_ssettings_Click(); }, [&] {
        win->profile_name->set_text("Lobby");
        win->c_preset->set_enabled(true);
        win->c_preset->set_value(1);
        win->Command3->click();
    });
    services.dialogs = &dialogs;
    EXPECT_EQ(prompt, "Please enter a name for your new preset\r\n"
                      "eg: 320x240 - Inverted security camera stamp w/ date & time");
    ASSERT_EQ(files("*.VLS").size(), 1);
    // The pasted line break became a space.
    EXPECT_EQ(profiles::first_field(folder.filePath(files("*.VLS").front())), "Inverted security cam");
}

// Whatever answer reaches the rename, one that would not read back is refused before the file is touched.
TEST_F(ProfilesUi, RenameRefusesADescriptionThatWouldNotReadBack) {
    win->write_preset("P.VLP", "Mine");
    const QByteArray before = file("P.VLS");
    dialogs.popup_answers = {"rename_preset"};
    // The answer holds a line break, which the fake dialogs pass straight to the rename.
    dialogs.input_answers = {"Two\r\nlines"};
    run_panel([&] { win->presetz(); }, [&] {
        right_click(win->pset_select, 0);
        EXPECT_EQ(win->pset_select->items(), std::vector<QString>{"Mine"});
        win->Command2->click();
    });
    EXPECT_EQ(file("P.VLS"), before);
    const QString path = folder.filePath("P.VLS");
    // One message box names the path, and the error log gives the reason.
    EXPECT_EQ(msgboxes_with("An error occurred while renaming the file " + path), 1);
    EXPECT_TRUE(win->errbox->text().endsWith("Could not rename " + path + ": the new description holds a line break"));
}

// A click beside every entry leaves nothing highlighted and nothing selected: Select then loads no entry, and
// the loader says so as for any file it cannot load.
TEST_F(ProfilesUi, SelectWithNothingHighlightedLoadsNothing) {
    win->profile_name->set_text("Saved");
    win->toolbar->s_txt->set_text("saved");
    win->write_profile("1.VLP");
    win->write_preset("1.VLP", "Saved");
    win->toolbar->s_txt->set_text("now");
    show_active();
    const auto click_beside_entries = [](tk::ListBox* list) {
        auto* w = static_cast<QListWidget*>(list->widget());
        // A click near the bottom of the viewport lands below the entries.
        QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, QPoint(10, w->viewport()->height() - 5));
        EXPECT_TRUE(w->selectedItems().isEmpty());
        EXPECT_EQ(list->list_index(), -1);
    };
    dialogs.msgbox_answers = {tk::kAnswerYes, tk::kAnswerOk, tk::kAnswerYes, tk::kAnswerOk};
    run_panel([&] { win->menu_lsettings_Click(); }, [&] {
        click_beside_entries(win->prof_select);
        win->Command13->click();
    });
    run_panel([&] { win->presetz(); }, [&] {
        click_beside_entries(win->pset_select);
        win->preset_ok->click();
    });
    EXPECT_FALSE(win->prof_load->visible());
    EXPECT_FALSE(win->pset_mgr->visible());
    // Neither Select applied anything.
    EXPECT_EQ(win->toolbar->s_txt->text(), "now");
    EXPECT_EQ(msgboxes_with("The selected profile could not be loaded.  Please verify the file and try again."), 1);
    EXPECT_EQ(msgboxes_with("The selected preset could not be loaded.  Please verify the file and try again."), 1);
}

// A click on a panel's background gives the focus to the panel, which hands it on to its name box or list.
TEST_F(ProfilesUi, PanelsHandTheirFocusOn) {
    win->profile_name->set_text("Saved");
    win->write_profile("1.VLP");
    show_active();
    const auto focused = [&] { return QApplication::focusWidget(); };
    run_panel([&] { win->menu_ssettings_Click(); }, [&] {
        win->Command3->widget()->setFocus();
        EXPECT_EQ(focused(), win->Command3->widget());
        // A click at (3, 3) lands on the panel's own background, not on a child.
        QTest::mouseClick(win->prof_save->widget(), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(focused(), win->profile_name->widget());
        win->prof_save->hide();
    });
    run_panel([&] { win->menu_lsettings_Click(); }, [&] {
        win->Command12->widget()->setFocus();
        EXPECT_EQ(focused(), win->Command12->widget());
        QTest::mouseClick(win->prof_load->widget(), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(focused(), win->prof_select->widget());
        win->prof_load->hide();
    });
}

TEST_F(ProfilesUi, PresetSelectAsksAndLoads) {
    win->toolbar->s_txt->set_text("preset text");
    win->write_preset("P.VLP", "Mine");
    win->toolbar->s_txt->set_text("other");
    // No to Select keeps the panel open; Yes to the double click loads.
    dialogs.msgbox_answers = {tk::kAnswerNo, tk::kAnswerYes};
    run_panel([&] { win->presetz(); }, [&] {
        win->preset_ok->click();
        EXPECT_TRUE(win->pset_mgr->visible());
        double_click(win->pset_select, 0);
    });
    EXPECT_EQ(win->toolbar->s_txt->text(), "preset text");
    ASSERT_EQ(dialogs.calls.size(), 2u);  // Select, then the double click: one question each
    // The preset panel asks with the same wording as the profile loader.
    EXPECT_EQ(dialogs.calls[0].text, "Load selected profile?");
    EXPECT_EQ(dialogs.calls[1].text, "Load selected profile?");
}

}  // namespace
