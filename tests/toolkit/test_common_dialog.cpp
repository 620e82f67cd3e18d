// The common dialog control over scripted dialogs: what each dialog is opened on, what a confirm and a
// cancel leave in the properties, and the failures it raises. Then the real font dialog.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "common_dialog.h"
#include "dialogs.h"
#include "font_dialog.h"
#include "platform/gdi/gdi.h"
#include "twips.h"

namespace {

using tk::CommonDialog;

// Each test gets a fresh FakeDialogs and a CommonDialog wired to it. Answers are queued per kind,
// and every dialog shown is recorded in calls. The tests show that once a kind's queue is used up,
// the next dialog of that kind counts as cancelled.
struct ChooserTest : ::testing::Test {
    tk::FakeDialogs dialogs;
    // The service pointer is what the control shows its dialogs through; the raise test builds one
    // with nullptr instead.
    CommonDialog chooser{"chooser", &dialogs};
};

TEST_F(ChooserTest, ColourDialogConfirmAndCancel) {
    // cdlCCFullOpen alone, without cdlCCRGBInit, so Color is not passed in as the preset.
    chooser.Flags = CommonDialog::cdlCCFullOpen;
    chooser.Color = 0x00123456;
    dialogs.color_answers = {0x0000FF00};
    chooser.set_Action(CommonDialog::kActionColor);
    EXPECT_FALSE(chooser.cancelled());
    EXPECT_EQ(chooser.Color, 0x0000FF00u);
    EXPECT_EQ(dialogs.calls.back().color, 0u);  // without the preset flag the dialog opens on black

    // A cancel leaves the colour the dialog returned last.
    chooser.set_Action(CommonDialog::kActionColor);
    // color_answers is empty now, so this second dialog is a cancel.
    EXPECT_TRUE(chooser.cancelled());
    EXPECT_EQ(chooser.Color, 0x0000FF00u);

    // With the preset flag the dialog opens on Color.
    chooser.Flags = CommonDialog::cdlCCFullOpen | CommonDialog::cdlCCRGBInit;
    chooser.Color = 0x00ABCDEF;
    // ShowColor() opens the same colour dialog that set_Action(kActionColor) does.
    chooser.ShowColor();
    EXPECT_EQ(dialogs.calls.back().kind, "color");
    EXPECT_EQ(dialogs.calls.back().color, 0x00ABCDEFu);
    // The queue is empty again, so this is a cancel, and Color keeps the value the dialog was
    // opened on.
    EXPECT_EQ(chooser.Color, 0x00ABCDEFu);
}

TEST_F(ChooserTest, FontDialogIsPresetAndReadBack) {
    chooser.Flags = CommonDialog::cdlCFScreenFonts;
    chooser.FontName = "Arial";
    chooser.FontSize = 8;
    chooser.FontBold = true;
    chooser.FontItalic = false;
    // The fields run name, size, bold, italic, the same order the preset is checked in below.
    dialogs.font_answers = {{"Liberation Serif", 13.5, false, true}};
    chooser.set_Action(CommonDialog::kActionFont);
    // A reference into calls; it stays valid only while calls does not grow, and the checks below
    // show no further dialog.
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
    // InitDir reaches the dialog unchanged as its folder.
    chooser.InitDir = "/opt/velpro/";
    dialogs.file_answers = {"/home/u/logo.bmp"};
    chooser.ShowOpen();
    EXPECT_EQ(dialogs.calls.back().kind, "open");
    EXPECT_EQ(dialogs.calls.back().folder, "/opt/velpro/");
    EXPECT_EQ(dialogs.calls.back().text, "");  // no filter: every file is listed
    EXPECT_EQ(chooser.FileName, "/home/u/logo.bmp");
    EXPECT_FALSE(chooser.cancelled());

    // Unlike colour and font, a cancelled file dialog clears FileName to "" instead of keeping the
    // last answer.
    chooser.set_Action(CommonDialog::kActionOpen);
    EXPECT_TRUE(chooser.cancelled());
    EXPECT_EQ(chooser.FileName, "");
}

TEST_F(ChooserTest, DialogsThatCannotBeShownRaise) {
    chooser.Flags = 0;  // a font dialog asked to list no fonts
    EXPECT_THROW(chooser.set_Action(CommonDialog::kActionFont), tk::DialogError);
    // 7 is not one of the kAction values this test uses, and it raises as well.
    EXPECT_THROW(chooser.set_Action(7), tk::DialogError);
    CommonDialog without_service("chooser", nullptr);
    EXPECT_THROW(without_service.ShowOpen(), tk::DialogError);
    // Every failure above raised before any dialog reached the service.
    EXPECT_TRUE(dialogs.calls.empty());
}

// The real font dialog through the adapter: `act` runs on it once it shows and closes it. A dialog still open
// after the bound is cancelled, so a failing case cannot hang.
bool answer_font_dialog(tk::FontChoice* font, const std::function<void(QDialog&)>& act) {
    // choose_font() blocks in the modal dialog's event loop, so this timer, polling every 10 ms,
    // is what gets to act on the dialog.
    QTimer watch;
    const QDeadlineTimer deadline(10000);
    watch.setInterval(10);
    // Captures by reference: the timer, deadline and act all outlive the modal run, because
    // choose_font() returns only after the dialog closes.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            watch.stop();
            // The timer stops before act runs, so act runs only once even if it pumps events
            // itself.
            act(*dialog);
        } else if (deadline.hasExpired()) {
            watch.stop();
            if (dialog)
                dialog->reject();
        }
    });
    watch.start();
    tk::QtDialogs dialogs;
    // True on confirm, false on cancel; the tests below show *font is changed only by a confirm.
    return dialogs.choose_font(font);
}

// The same on our own dialog's parts; a dialog of another kind is cancelled.
bool answer_our_font_dialog(tk::FontChoice* font, const std::function<void(tk::FontDialog&)>& act) {
    return answer_font_dialog(font, [&](QDialog& dialog) {
        // qobject_cast gives null when the modal dialog is of another class.
        auto* ours = qobject_cast<tk::FontDialog*>(&dialog);
        EXPECT_NE(ours, nullptr) << "not the program's font dialog";
        if (ours)
            act(*ours);
        else
            dialog.reject();
    });
}

// The expected family list: the gdi names, sorted case-insensitively, which is the order the
// dialog's list is compared in.
QStringList font_list() {
    QStringList names;
    for (const std::string& name : gdi::installed_font_names())
        names.push_back(QString::fromStdString(name));
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Joined so that a failing comparison prints the whole list.
std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

// The entry chosen in a list of the dialog, or "".
QString chosen(const QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    // With several entries selected, only the first is reported.
    return items.isEmpty() ? QString() : items.front()->text();
}

QStringList rows_of(const QAbstractItemView* view) {
    QStringList rows;
    const QAbstractItemModel* model = view->model();
    // Only column 0 is read; a view without a model gives an empty list.
    for (int row = 0; model && row < model->rowCount(); ++row)
        rows.push_back(model->index(row, 0).data().toString());
    return rows;
}

// Qt names a family "Family [foundry]" where two foundries ship it; the user knows it as "Family".
TEST(FontDialog, ListsThePlainFamilyNamesEachOnceAndOffersNoEffects) {
    const QStringList expected = font_list();
    ASSERT_FALSE(expected.isEmpty());
    // No name may keep a bracketed foundry, so filtering on "[" must find none.
    EXPECT_EQ(joined(expected.filter(QStringLiteral("["))), "");
    QStringList once = expected;
    once.removeDuplicates();
    // Comparing the list to its deduplicated copy shows each family appears once.
    EXPECT_EQ(joined(once), joined(expected));
    // Arial is required only where Liberation Sans is installed to stand for it.
    if (!QFontDatabase::families().filter(QStringLiteral("Liberation Sans")).isEmpty()) {
        EXPECT_TRUE(expected.contains(QStringLiteral("Arial")));
    }

    bool family_list_found = false;
    QStringList effects, choosers;
    tk::FontChoice font{"Arial", 8, false, false};
    EXPECT_FALSE(answer_font_dialog(&font, [&](QDialog& dialog) {
        for (const QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
            family_list_found = family_list_found || rows_of(view) == expected;
        for (const QCheckBox* box : dialog.findChildren<QCheckBox*>())
            if (box->isVisible())
                effects.push_back(box->text());
        for (const QComboBox* box : dialog.findChildren<QComboBox*>())
            if (box->isVisible())
                choosers.push_back(box->objectName());
        dialog.reject();
    }));
    EXPECT_TRUE(family_list_found) << "no list shows the program's font list";
    EXPECT_EQ(joined(effects), "");
    EXPECT_EQ(choosers.size(), 0) << "a writing-system or other box";
}

TEST(FontDialog, OpensOnTheStampsFontAndAnUntouchedOkKeepsIt) {
    if (!font_list().contains("Arial"))
        GTEST_SKIP() << "Liberation Sans, which Arial stands for, is not installed";
    struct Case {
        tk::FontChoice stamp;
        const char* shown;  // the family the dialog opens on; "" for none
    };
    const Case cases[] = {
        {{"Arial", 8, true, false}, "Arial"},
        {{"Arial", 9.75, false, true}, "Arial"},  // a size the list does not hold
        {{"No Such Face", 8, false, false}, ""},  // a name from a profile written elsewhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp.name.toStdString() + " " + std::to_string(c.stamp.size));
        tk::FontChoice font = c.stamp;
        ASSERT_TRUE(answer_our_font_dialog(&font, [&](tk::FontDialog& dialog) {
            EXPECT_EQ(chosen(dialog.family_list()).toStdString(), c.shown);
            // Style rows run 0 regular, 1 italic, 2 bold, 3 bold italic; for example bold without
            // italic gives 2 + 0 = 2.
            EXPECT_EQ(dialog.style_list()->currentRow(), (c.stamp.bold ? 2 : 0) + (c.stamp.italic ? 1 : 0));
            EXPECT_EQ(chosen(dialog.style_list()), dialog.style_list()->currentItem()->text());
            // The edit shows the size in the locale's number format, so it is parsed back with
            // QLocale; 9.75 must survive even though the size list lacks it.
            EXPECT_EQ(QLocale().toDouble(dialog.size_edit()->text()), c.stamp.size);
            const QFont sample = dialog.sample()->font();
            // The sample uses the family that the name resolves to here, not the name itself,
            // which is how "No Such Face" still gets a sample.
            EXPECT_EQ(sample.family().toStdString(), gdi::installed_family(c.stamp.name).toStdString());
            EXPECT_EQ(sample.bold(), c.stamp.bold);
            EXPECT_EQ(sample.italic(), c.stamp.italic);
            EXPECT_EQ(dialog.focusWidget(), dialog.family_list());
            // With focus on the family list, Return confirms, and an untouched confirm must give
            // back the font exactly as passed in, unknown name included.
            QTest::keyClick(dialog.family_list(), Qt::Key_Return);
        }));
        EXPECT_EQ(font.name.toStdString(), c.stamp.name.toStdString());
        EXPECT_EQ(font.size, c.stamp.size);
        EXPECT_EQ(font.bold, c.stamp.bold);
        EXPECT_EQ(font.italic, c.stamp.italic);

        // Esc cancels and leaves the font alone.
        EXPECT_FALSE(answer_our_font_dialog(&font, [](tk::FontDialog& dialog) {
            // The style is changed first, so the check below shows that Esc throws the change
            // away.
            dialog.style_list()->setCurrentRow(tk::FontDialog::kBoldItalic);
            QTest::keyClick(dialog.family_list(), Qt::Key_Escape);
        }));
        EXPECT_EQ(font.name.toStdString(), c.stamp.name.toStdString());
        EXPECT_EQ(font.bold, c.stamp.bold);
    }
}

TEST(FontDialog, AnotherFaceStyleAndSizeAreStoredAsChosen) {
    // Preferably a family two foundries ship, which Qt alone would list under a bracketed name.
    QString face;
    // Takes the first bracketed family, if any, and plain_family() gives the name the dialog
    // should list it under.
    for (const QString& family : QFontDatabase::families())
        if (family.contains(QLatin1Char('[')) && face.isEmpty())
            face = gdi::plain_family(family);
    if (face.isEmpty() && font_list().contains("DejaVu Serif"))
        face = "DejaVu Serif";
    if (face.isEmpty())
        GTEST_SKIP() << "no second font family to choose";

    tk::FontChoice font{"Arial", 8, false, false};
    ASSERT_TRUE(answer_our_font_dialog(&font, [&](tk::FontDialog& dialog) {
        const QList<QListWidgetItem*> items = dialog.family_list()->findItems(face, Qt::MatchExactly);
        // The plain name must be listed exactly once.
        ASSERT_EQ(items.size(), 1);
        dialog.family_list()->setCurrentItem(items.front());  // as the user picks it
        dialog.style_list()->setCurrentRow(tk::FontDialog::kBold);
        dialog.size_edit()->selectAll();
        // Typing a size that the list holds also selects it there, as checked next.
        QTest::keyClicks(dialog.size_edit(), "12");
        EXPECT_EQ(chosen(dialog.size_list()).toStdString(), "12");
        EXPECT_EQ(dialog.sample()->font().family().toStdString(), face.toStdString());
        // Return in the size edit confirms the dialog.
        QTest::keyClick(dialog.size_edit(), Qt::Key_Return);
    }));
    EXPECT_EQ(font.name.toStdString(), face.toStdString());
    EXPECT_EQ(font.size, 12.0);
    EXPECT_TRUE(font.bold);
    EXPECT_FALSE(font.italic);

    // Opened again on that face, it shows it.
    ASSERT_TRUE(answer_our_font_dialog(&font, [&](tk::FontDialog& dialog) {
        EXPECT_EQ(chosen(dialog.family_list()).toStdString(), face.toStdString());
        EXPECT_EQ(dialog.style_list()->currentRow(), tk::FontDialog::kBold);
        // The OK button confirms just as Return does.
        dialog.ok_button()->click();
    }));
    EXPECT_EQ(font.name.toStdString(), face.toStdString());
    EXPECT_EQ(font.size, 12.0);
    EXPECT_TRUE(font.bold);
}

// The text as a stamp draws it with `log`, black on white.
QImage as_stamp_draws(const gdi::LogFont& log, const QString& text, QSize size) {
    QImage white(size, QImage::Format_RGB32);
    white.fill(Qt::white);
    const gdi::Handle bitmap = gdi::create_bitmap_from(white, false);
    const gdi::Handle dc = gdi::CreateCompatibleDC(bitmap);
    const gdi::Handle font = gdi::CreateFontIndirect(log);
    // The previous object is kept so it can be selected back before the font is deleted.
    const gdi::Handle previous = gdi::SelectObject(dc, font);
    gdi::SetTextColor(dc, 0);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    constexpr int kMargin = 8;  // for italic overhangs
    EXPECT_TRUE(gdi::TextOut(dc, kMargin, kMargin, gdi::to_system_text(text)));
    const QImage drawn = *gdi::bitmap_image(bitmap);
    // Clean-up runs in reverse order of creation: the font is deselected first, then font, DC and
    // bitmap are deleted.
    gdi::SelectObject(dc, previous);
    gdi::DeleteObject(font);
    gdi::DeleteDC(dc);
    gdi::DeleteObject(bitmap);
    return drawn;
}

// The ink of a picture, cut to its extent: white where it has the ground's colour, black elsewhere.
QImage ink_of(const QImage& picture, QRgb ground) {
    // The extent is the union of all pixels that differ from the ground; a picture with no ink
    // gives an empty rectangle and an empty image.
    QRect extent;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != ground)
                extent |= QRect(x, y, 1, 1);
    QImage ink(extent.size(), QImage::Format_RGB32);
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            ink.setPixel(x, y, picture.pixel(extent.x() + x, extent.y() + y) == ground ? 0xFFFFFFFF : 0xFF000000);
    return ink;
}

int colours_of(const QImage& picture) {
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    // Used only in the failure message, where more than two colours point to smoothing.
    return int(colours.size());
}

// Chosen by the user in the dialog, a face and style show in the sample as the stamp text draws them: the face
// the name draws with here (a common name through its fontconfig equivalent), pixel for pixel, unsmoothed.
TEST(FontDialog, TheSampleDrawsAsTheStampDraws) {
    constexpr double kSize = 24;
    const char* const faces[] = {"Courier New", "Arial", "Times New Roman"};
    for (const char* face : faces)
        if (!font_list().contains(face))
            GTEST_SKIP() << face << " is not in the font list: fonts-liberation, which it stands for, is missing";
    for (const char* face : faces) {
        for (const int style : {tk::FontDialog::kRegular, tk::FontDialog::kItalic, tk::FontDialog::kBoldItalic}) {
            SCOPED_TRACE(std::string(face) + " style " + std::to_string(style));
            gdi::LogFont stamp;
            // A negative height asks for a character height of that many pixels, here 24 points
            // converted.
            stamp.height = -tk::points_to_pixels(kSize);
            // kBold and kItalic act as bit flags within the style row numbers, so kBoldItalic sets
            // both.
            stamp.weight = style & tk::FontDialog::kBold ? gdi::FW_BOLD : gdi::FW_NORMAL;
            stamp.italic = (style & tk::FontDialog::kItalic) != 0;
            stamp.face_name = face;
            tk::FontChoice font{"Arial", kSize, false, false};
            EXPECT_FALSE(answer_our_font_dialog(&font, [&](tk::FontDialog& dialog) {
                dialog.family_list()->setCurrentItem(dialog.family_list()->findItems(face, Qt::MatchExactly).value(0));
                dialog.style_list()->setCurrentRow(style);
                const QFontInfo sample(dialog.sample()->font()), drawn(gdi::font_of(stamp));
                EXPECT_EQ(sample.family().toStdString(), drawn.family().toStdString());
                EXPECT_EQ(sample.styleName().toStdString(), drawn.styleName().toStdString());
                const QImage shown = dialog.sample()->grab().toImage();
                // The sample's ground is taken from its top-left pixel.
                const QImage sample_ink = ink_of(shown, shown.pixel(0, 0));
                const QString text = dialog.sample()->text();
                // The stamp is drawn on white at the sample's size, and both inks are cut to their
                // extents, so their positions need not match.
                const QImage stamp_ink = ink_of(as_stamp_draws(stamp, text, shown.size()), 0xFFFFFFFF);
                EXPECT_TRUE(sample_ink == stamp_ink)
                    << "the sample's ink, " << colours_of(shown) << " colours in all, " << sample_ink.width() << "x"
                    << sample_ink.height() << ", the stamp's " << stamp_ink.width() << "x" << stamp_ink.height();
                // Rejected, so the dialog is expected to return false.
                dialog.reject();
            }));
        }
    }
}

TEST(FontDialog, OnlyAUsableSizeOrTheOneItOpenedOnConfirms) {
    // 9.75 is a size the list does not hold, yet the dialog opens on it.
    tk::FontChoice font{"Arial", 9.75, false, false};
    EXPECT_FALSE(answer_our_font_dialog(&font, [](tk::FontDialog& dialog) {
        QLineEdit* size = dialog.size_edit();
        struct Typed {
            const char* text;
            bool ok;
        };
        // An empty text, 0 and 600 must disable OK, while 14 enables it.
        for (const Typed& typed : {Typed{"", false}, Typed{"0", false}, Typed{"600", false}, Typed{"14", true}}) {
            size->selectAll();
            QTest::keyClick(size, Qt::Key_Delete);
            QTest::keyClicks(size, typed.text);
            EXPECT_EQ(dialog.ok_button()->isEnabled(), typed.ok) << typed.text;
        }
        // A typed size that the list holds also selects it in the list.
        EXPECT_EQ(chosen(dialog.size_list()).toStdString(), "14");
        size->selectAll();
        QTest::keyClick(size, Qt::Key_Delete);
        // The edit is empty, so Return must not close the dialog.
        QTest::keyClick(size, Qt::Key_Return);  // nothing to confirm with
        EXPECT_TRUE(dialog.isVisible());
        // Picking the last row of the list fills the edit with that row, 72, and makes OK usable
        // again.
        dialog.size_list()->setCurrentRow(dialog.size_list()->count() - 1);  // a size picked from the list
        EXPECT_EQ(size->text().toStdString(), "72");
        EXPECT_TRUE(dialog.ok_button()->isEnabled());
        QTest::keyClick(dialog.size_list(), Qt::Key_Escape);
    }));
    // Esc cancelled the dialog, so the size it opened on is kept.
    EXPECT_EQ(font.size, 9.75);
}

}  // namespace
