// The Qt dialog adapter itself: what its message and input boxes show, what they answer, and that the input
// box holds one line; the file-open dialog's columns show whole. Each box is answered from a timer inside its
// own modal loop.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

#include "dialogs.h"
#include "file_open_dialog.h"
#include "typed_keys.h"

namespace {

// The text a label shows, as Qt reads it out: mnemonic marks and rich text already taken out.
QString shown(const QLabel* label) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label));
    return a ? a->text(QAccessible::Name) : QStringLiteral("<no accessible text>");
}

// The title as the window system gets it.
QString shown_title(QWidget* box) { return box->windowHandle() ? box->windowHandle()->title() : QString(); }

// Runs `answer` on the modal box of type Box as soon as it shows; a box that has not answered within the bound
// is closed, so a failing case cannot hang.
template <class Box>
void answer_when_shown(const std::function<void(Box*)>& answer, bool* answered) {
    auto* poll = new QTimer;
    const QDeadlineTimer deadline(5000);
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            poll->stop();
            poll->deleteLater();
            *answered = true;
            answer(box);
        } else if (deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
        }
    });
    poll->start(5);
}

struct InputCase {
    const char* name;
    QString prompt, title, initial;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class InputBoxTexts : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputBoxTexts, ShowsEveryTextAsWritten) {
    const InputCase& c = GetParam();
    tk::QtDialogs dialogs;
    bool answered = false;
    QString prompt, title, initial;
    answer_when_shown<QInputDialog>(
        [&](QInputDialog* box) {
            const auto* label = box->findChild<QLabel*>();
            prompt = label ? shown(label) : QString();
            title = shown_title(box);
            initial = box->findChild<QLineEdit*>()->text();
            box->accept();
        },
        &answered);
    const QString answer = dialogs.inputbox(c.prompt, c.title, c.initial);
    ASSERT_TRUE(answered);
    EXPECT_EQ(prompt, c.prompt);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(initial, c.initial);
    EXPECT_EQ(answer, c.initial);  // OK on the untouched box
}

INSTANTIATE_TEST_SUITE_P(
    Texts, InputBoxTexts,
    ::testing::Values(InputCase{"PresetPrompt",
                                "Please enter a name for your new preset\r\n"
                                "eg: 320x240 - Inverted security camera stamp w/ date & time",
                                "Name Preset", ""},
                      InputCase{"MarksAndTags", "Fish && chips <b>bold</b> &x", "Tom & Jerry [*]", "a & <i>b</i>"}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST(QtDialogs, MessageBoxShowsItsTextsAsWrittenAndAnswers) {
    tk::QtDialogs dialogs;
    bool answered = false;
    QString text, title;
    answer_when_shown<QMessageBox>(
        [&](QMessageBox* box) {
            text = shown(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
            title = shown_title(box);
            box->button(QMessageBox::No)->click();
        },
        &answered);
    const int answer = dialogs.msgbox("Save <b>now</b> & later?", tk::kYesNo | tk::kQuestion, "Save & [*] it");
    ASSERT_TRUE(answered);
    EXPECT_EQ(text, "Save <b>now</b> & later?");
    EXPECT_EQ(title, "Save & [*] it");
    EXPECT_EQ(answer, tk::kAnswerNo);
}

// A short question under a long title: the box is wide enough for the whole title in a bold face and the
// title bar's icon and buttons.
TEST(QtDialogs, MessageBoxIsWideEnoughForItsTitle) {
    tk::QtDialogs dialogs;
    bool answered = false;
    int width = 0, title_width = 0;
    answer_when_shown<QMessageBox>(
        [&](QMessageBox* box) {
            width = box->width();
            QFont bold = box->font();
            bold.setBold(true);
            // The title bar holds an icon and three buttons beside the title, each about a line high.
            const QFontMetrics metrics(bold);
            title_width = metrics.horizontalAdvance(box->windowTitle()) + 4 * (metrics.height() + 8);
            box->button(QMessageBox::Yes)->click();
        },
        &answered);
    dialogs.msgbox("Load?", tk::kYesNo | tk::kQuestion, "Load Velmira Profile from the program folder");
    ASSERT_TRUE(answered);
    EXPECT_GE(width, title_width);
}

// A pasted text keeps all its lines, joined by blanks; Cancel answers "".
TEST(QtDialogs, InputBoxHoldsOneLine) {
    tk::QtDialogs dialogs;
    bool answered = false;
    answer_when_shown<QInputDialog>(
        [&](QInputDialog* box) {
            auto* edit = box->findChild<QLineEdit*>();
            QApplication::clipboard()->setText("Lobby\r\n[30 sec]\nUSB cam");
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            box->accept();
        },
        &answered);
    EXPECT_EQ(dialogs.inputbox("Please enter a new profile name", "Rename Profile", ""), "Lobby [30 sec] USB cam");
    ASSERT_TRUE(answered);

    answered = false;
    answer_when_shown<QInputDialog>([](QInputDialog* box) { box->reject(); }, &answered);
    EXPECT_EQ(dialogs.inputbox("Please enter a new profile name", "Rename Profile", "kept"), "");
    EXPECT_TRUE(answered);
}

// Keys held with Alt are menu keys: the input box takes only the keys that type.
TEST(QtDialogs, InputBoxTakesNoMenuKeys) {
    tk::QtDialogs dialogs;
    bool answered = false;
    answer_when_shown<QInputDialog>(
        [](QInputDialog* box) {
            auto* edit = box->findChild<QLineEdit*>();
            for (const TypedKey& k : typed_keys())
                send_key(edit, k);
            box->accept();
        },
        &answered);
    EXPECT_EQ(dialogs.inputbox("Please enter a name for your new preset", "Name Preset", "").toStdString(),
              text_of_typed_keys().toStdString());
    EXPECT_TRUE(answered);
}

// Whether every entry of the dialog's list shows whole in each column (none cut short with an ellipsis), and the
// columns side by side in the list, unless the dialog is already as wide as the screen.
bool shows_whole(const tk::FileOpenDialog& dialog, int entries) {
    const QTreeView* view = dialog.details();
    const QAbstractItemModel* model = view->model();
    if (model->rowCount(view->rootIndex()) != entries)
        return false;
    QStyleOptionViewItem option;
    option.initFrom(view);
    for (int row = 0; row < entries; ++row)
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            const QModelIndex entry = model->index(row, column, view->rootIndex());
            if (!view->isColumnHidden(column) &&
                view->itemDelegateForIndex(entry)->sizeHint(option, entry).width() > view->columnWidth(column))
                return false;
        }
    return view->header()->length() <= view->viewport()->width() ||
           dialog.frameGeometry().width() >= dialog.screen()->availableGeometry().width();
}

// Sizes in bytes and MiB, the names of file types and dates are wider than the dialog's own first guess; so is a
// long name in a folder the user opens later.
TEST(FileOpenDialog, ColumnsShowWhatTheyHoldWhole) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(folder.filePath("picture.bmp")));
    QFile notes(folder.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray(513, 'x'));
    notes.close();
    QFile sound(folder.filePath("sound.wav"));
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sound.resize(15 * 1024 * 1024 + 123));
    sound.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir("more"));
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32)
                    .save(folder.filePath("more/a picture with a rather long name for its stamp.bmp")));

    tk::FileOpenDialog dialog({{}, {}, folder.path()});
    dialog.show();
    ASSERT_NE(dialog.details(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows_whole(dialog, 4); }, 10000));
    dialog.setDirectory(folder.filePath("more"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows_whole(dialog, 1); }, 10000));
    dialog.reject();
}

}  // namespace
