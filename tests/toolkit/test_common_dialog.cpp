// The common dialog control over scripted dialogs: what each dialog is opened on, what a confirm and a
// cancel leave in the properties, and the failures it raises.
#include <gtest/gtest.h>

#include "common_dialog.h"
#include "dialogs.h"

namespace {

using tk::CommonDialog;

struct ChooserTest : ::testing::Test {
    tk::FakeDialogs dialogs;
    CommonDialog chooser{"chooser", &dialogs};
};

TEST_F(ChooserTest, ColourDialogConfirmAndCancel) {
    chooser.Flags = CommonDialog::cdlCCFullOpen;
    chooser.Color = 0x00123456;
    dialogs.color_answers = {0x0000FF00};
    chooser.set_Action(CommonDialog::kActionColor);
    EXPECT_FALSE(chooser.cancelled());
    EXPECT_EQ(chooser.Color, 0x0000FF00u);
    EXPECT_EQ(dialogs.calls.back().color, 0u);  // without the preset flag the dialog opens on black

    // A cancel leaves the colour the dialog returned last.
    chooser.set_Action(CommonDialog::kActionColor);
    EXPECT_TRUE(chooser.cancelled());
    EXPECT_EQ(chooser.Color, 0x0000FF00u);

    // With the preset flag the dialog opens on Color.
    chooser.Flags = CommonDialog::cdlCCFullOpen | CommonDialog::cdlCCRGBInit;
    chooser.Color = 0x00ABCDEF;
    chooser.ShowColor();
    EXPECT_EQ(dialogs.calls.back().kind, "color");
    EXPECT_EQ(dialogs.calls.back().color, 0x00ABCDEFu);
    EXPECT_EQ(chooser.Color, 0x00ABCDEFu);
}

TEST_F(ChooserTest, FontDialogIsPresetAndReadBack) {
    chooser.Flags = CommonDialog::cdlCFScreenFonts;
    chooser.FontName = "Arial";
    chooser.FontSize = 8;
    chooser.FontBold = true;
    chooser.FontItalic = false;
    dialogs.font_answers = {{"Liberation Serif", 13.5, false, true}};
    chooser.set_Action(CommonDialog::kActionFont);
    const tk::FontChoice& preset = dialogs.calls.back().font;
    EXPECT_EQ(preset.name, "Arial");
    EXPECT_EQ(preset.size, 8.0);
    EXPECT_TRUE(preset.bold);
    EXPECT_FALSE(preset.italic);
    EXPECT_EQ(chooser.FontName, "Liberation Serif");
    EXPECT_EQ(chooser.FontSize, 13.5f);
    EXPECT_FALSE(chooser.FontBold);
    EXPECT_TRUE(chooser.FontItalic);

    chooser.ShowFont();  // cancelled: the font stays
    EXPECT_TRUE(chooser.cancelled());
    EXPECT_EQ(chooser.FontName, "Liberation Serif");
    EXPECT_EQ(chooser.FontSize, 13.5f);
}

TEST_F(ChooserTest, FileOpenStartsInTheFolderAndReportsCancelAsEmptyPath) {
    chooser.Flags = CommonDialog::cdlOFNFileMustExist;
    chooser.InitDir = "/opt/velpro/";
    dialogs.file_answers = {"/home/u/logo.bmp"};
    chooser.ShowOpen();
    EXPECT_EQ(dialogs.calls.back().kind, "open");
    EXPECT_EQ(dialogs.calls.back().folder, "/opt/velpro/");
    EXPECT_EQ(dialogs.calls.back().text, "");  // no filter: every file is listed
    EXPECT_EQ(chooser.FileName, "/home/u/logo.bmp");
    EXPECT_FALSE(chooser.cancelled());

    chooser.set_Action(CommonDialog::kActionOpen);
    EXPECT_TRUE(chooser.cancelled());
    EXPECT_EQ(chooser.FileName, "");
}

TEST_F(ChooserTest, DialogsThatCannotBeShownRaise) {
    chooser.Flags = 0;  // a font dialog asked to list no fonts
    EXPECT_THROW(chooser.set_Action(CommonDialog::kActionFont), tk::DialogError);
    EXPECT_THROW(chooser.set_Action(7), tk::DialogError);
    CommonDialog without_service("chooser", nullptr);
    EXPECT_THROW(without_service.ShowOpen(), tk::DialogError);
    EXPECT_TRUE(dialogs.calls.empty());
}

}  // namespace
