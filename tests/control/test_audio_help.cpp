/*
 * Tests the volume menu keys, the system mixer item and the help contents through the main window
 * on fakes. The volume test runs a table of starting levels through one click each and checks both
 * stored channels and the packed value the fake sound service receives. The mixer test sets which
 * programs FakeLauncher reports as installed and reads what it started or what dialog was shown.
 * The help test first opens help with no document present, then writes one into the fixture folder
 * and opens it again.
 */
#include <QFile>

#include <QTextBrowser>

#include "control_fixture.h"

namespace {

using AudioHelp = ControlFixture;

// Each channel is bounded on its own; the value sent has the left channel in the low word.
TEST_F(AudioHelp, VolumeStepsClampEachChannel) {
    // Example: up from left 0x1000 and right 0x0F00 adds 0x1000 to each channel, giving 0x2000 and
    // 0x1F00, and packs them as 0x1F002000.
    struct Case {
        bool up;
        std::int32_t left, right;
        std::int32_t new_left, new_right;
        std::uint32_t value;
    };
    const Case cases[] = {
        {true, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF},
        {true, 0x8000, 0x8000, 0x9000, 0x9000, 0x90009000},
        {true, 0xF000, 0xF800, 0xFFFF, 0xFFFF, 0xFFFFFFFF},
        {true, 0x8000, 0xF800, 0x9000, 0xFFFF, 0xFFFF9000},
        {true, 0x1000, 0x0F00, 0x2000, 0x1F00, 0x1F002000},
        {true, 0xF800, 0x1000, 0xFFFF, 0x2000, 0x2000FFFF},  // left at the top does not force right
        {false, 0x3000, 0x0800, 0x2000, 0x0000, 0x00002000},
        {false, 0x0800, 0x0800, 0x0000, 0x0000, 0x00000000},
        {false, 0x0800, 0x9000, 0x0000, 0x8000, 0x80000000},  // left at the bottom does not force right
        {false, 0x0000, 0x0000, 0x0000, 0x0000, 0x00000000},
    };
    win->st.audio.sfx_on = false;  // the volume keys sound all the same
    for (const Case& c : cases) {
        win->st.audio.vol_left = c.left;
        win->st.audio.vol_right = c.right;
        sound.played.clear();
        win->menu(c.up ? "menu_volup" : "menu_voldown")->click();
        EXPECT_EQ(win->st.audio.vol_left, c.new_left) << std::hex << c.left << " " << c.right;
        EXPECT_EQ(win->st.audio.vol_right, c.new_right) << std::hex << c.left << " " << c.right;
        EXPECT_EQ(sound.volume, c.value) << std::hex << c.left << " " << c.right;
        // Even with sound effects off, each click plays pic.wav from the program folder once,
        // including the cases where both channels are already at a limit and nothing changes.
        EXPECT_EQ(sound.played, std::vector<QString>{win->st.app.app_path + "pic.wav"});
    }
}

TEST_F(AudioHelp, MixerStartsTheFirstKnownMixerOrSaysNoneWasFound) {
    // With both programs installed, only pavucontrol is started and no dialog appears.
    launcher.installed = {"kmix", "pavucontrol"};
    win->menu("menu_sysmix")->click();
    EXPECT_EQ(launcher.started, std::vector<std::string>{"/usr/bin/pavucontrol"});
    EXPECT_TRUE(dialogs.calls.empty());

    launcher.installed.clear();
    // With nothing installed, the call shows a single OK-only message box and starts nothing new,
    // so started still holds only the earlier entry.
    win->smixer();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "msgbox");
    EXPECT_EQ(dialogs.calls[0].text, "Velmira PRO could not find the standard SNDVOL32.EXE mixer.");
    EXPECT_EQ(dialogs.calls[0].style, tk::kOkOnly);
    EXPECT_EQ(dialogs.calls[0].title, "Velmira PRO");
    EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(AudioHelp, HelpShowsTheDocumentAtItsContentsAndIgnoresAMissingOne) {
    win->menu("menu_help_contents")->click();  // no document in the program folder
    EXPECT_FALSE(help_window.isVisible());
    EXPECT_TRUE(dialogs.calls.empty());

    // Help looks for vphelp.hlp in the fixture folder; once the file is there, showhelp makes the
    // window visible and shows its text, still without a dialog.
    QFile doc(folder.filePath("vphelp.hlp"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("<html><body><h1>Velmira PRO Help</h1><a name=\"contents\"></a><p>Contents</p></body></html>");
    doc.close();
    win->showhelp();
    EXPECT_TRUE(help_window.isVisible());
    EXPECT_TRUE(help_window.browser()->toPlainText().contains("Velmira PRO Help"));
    EXPECT_TRUE(dialogs.calls.empty());
}

}  // namespace
