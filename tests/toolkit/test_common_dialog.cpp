// The common dialog control over scripted dialogs: what each dialog is opened on, what a confirm and a
// cancel leave in the properties, and the failures it raises.
#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common_dialog.h"
#include "dialogs.h"
#include "platform/gdi/gdi.h"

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

// Qt's own font dialog through the adapter: `act` runs on the dialog once it is up and closes it.
bool answer_font_dialog(tk::FontChoice* font, const std::function<void(QFontDialog&)>& act) {
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFontDialog*>(w);
            if (dialog && dialog->isVisible()) {
                watch.stop();
                act(*dialog);
                return;
            }
        }
    });
    watch.start();
    tk::QtDialogs dialogs;
    return dialogs.choose_font(font);
}

// The dialog's entry for a family ("URW Gothic [urw]"), or "" when it is not installed.
QString listed_as(const QString& family) {
    for (const QString& f : QFontDatabase::families())
        if (gdi::plain_family(f) == family)
            return f;
    return {};
}

bool has_family(const QString& family) { return !listed_as(family).isEmpty(); }

TEST(FontDialog, OpensOnTheStampsFontAndAnUntouchedOkKeepsIt) {
    if (!has_family("Liberation Sans"))
        GTEST_SKIP() << "Liberation Sans, which Arial stands for, is not installed";
    // The second size is one the dialog cannot show: it opens on 10.
    for (const tk::FontChoice& stamp : {tk::FontChoice{"Arial", 8, true, false}, tk::FontChoice{"Arial", 9.75, false, true}}) {
        tk::FontChoice font = stamp;
        QFont shown;
        ASSERT_TRUE(answer_font_dialog(&font, [&](QFontDialog& dialog) {
            shown = dialog.currentFont();
            dialog.accept();
        }));
        EXPECT_EQ(gdi::plain_family(shown.family()).toStdString(), "Liberation Sans");
        EXPECT_EQ(shown.bold(), stamp.bold);
        EXPECT_EQ(shown.italic(), stamp.italic);
        EXPECT_EQ(shown.pointSize(), qRound(stamp.size));
        EXPECT_EQ(font.name.toStdString(), "Arial");
        EXPECT_EQ(font.size, stamp.size);
        EXPECT_EQ(font.bold, stamp.bold);
        EXPECT_EQ(font.italic, stamp.italic);
    }
    tk::FontChoice font{"Arial", 8, true, false};
    EXPECT_FALSE(answer_font_dialog(&font, [](QFontDialog& dialog) { dialog.reject(); }));
    EXPECT_EQ(font.name.toStdString(), "Arial");
}

TEST(FontDialog, AnotherFaceIsStoredByItsPlainFamilyName) {
    // Two foundries ship URW Gothic here, so Qt lists it as "URW Gothic [foundry]"; its bold is "Demi".
    int tried = 0;
    for (const char* face : {"DejaVu Serif", "URW Gothic"}) {
        if (!has_family(face))
            continue;
        ++tried;
        tk::FontChoice font{"Arial", 8, false, false};
        ASSERT_TRUE(answer_font_dialog(&font, [&](QFontDialog& dialog) {
            QFont other(listed_as(face), 12);  // as the user picks it from the list
            other.setBold(true);
            dialog.setCurrentFont(other);
            dialog.accept();
        }));
        EXPECT_EQ(font.name.toStdString(), face);
        EXPECT_EQ(font.size, 12.0);
        EXPECT_TRUE(font.bold);
        const auto names = gdi::installed_font_names();
        EXPECT_NE(std::find(names.begin(), names.end(), face), names.end()) << face;

        // Opened again on that face, it shows it.
        QFont shown;
        ASSERT_TRUE(answer_font_dialog(&font, [&](QFontDialog& dialog) {
            shown = dialog.currentFont();
            dialog.accept();
        }));
        EXPECT_EQ(gdi::plain_family(shown.family()).toStdString(), face);
        EXPECT_TRUE(shown.bold()) << face;
        EXPECT_EQ(font.name.toStdString(), face);
        EXPECT_TRUE(font.bold) << face;
    }
    if (tried == 0)
        GTEST_SKIP() << "neither DejaVu Serif nor URW Gothic is installed";
}

}  // namespace
