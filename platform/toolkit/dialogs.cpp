#include "dialogs.h"

#include <QColorDialog>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

#include "file_open_dialog.h"
#include "font_dialog.h"
#include "form.h"
#include "keys.h"
#include "modal_dialog.h"
#include "single_line.h"
#include "twips.h"

namespace tk {

namespace {

QMessageBox::Icon icon_of(int style) {
    switch (style & 0x70) {
    case kCritical: return QMessageBox::Critical;
    case kQuestion: return QMessageBox::Question;
    case kExclamation: return QMessageBox::Warning;
    case kInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Every text of a message or input box shows as the program wrote it: never as rich text, an "&" as itself
// (the input box's prompt is a label with a buddy, which takes "&" as a mnemonic mark) and a "[*]" in a title
// as itself (a title takes it as the place of its modified mark).
QString literal_mnemonics(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
QString literal_title(const QString& title) {
    return QString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

// A message box is as wide as its text and buttons, and the window manager cuts a longer title short
// ("Load V... Profile"). The box is widened to hold its title beside the title bar's icon and buttons.
void widen_to_title(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont title_font = box.font();
    title_font.setBold(true);
    const QFontMetrics metrics(title_font);
    const int decorations = 8 * metrics.height();
    const int width = metrics.horizontalAdvance(box.windowTitle()) + decorations;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

std::uint32_t to_colorref(const QColor& c) {
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

// Adds the visible children of `item` to `menu`, clicking the chosen one from the Qt action.
void fill_popup(QMenu* menu, MenuItem& item) {
    for (MenuItem* child : item.children()) {
        if (!child->visible())
            continue;
        QAction* action = menu->addAction(child->caption());
        action->setEnabled(child->enabled());
        action->setCheckable(child->checked());
        action->setChecked(child->checked());
        QObject::connect(action, &QAction::triggered, menu, [child] { child->click(); });
    }
}

}  // namespace

int QtDialogs::msgbox(const QString& prompt, int style, const QString& title) {
    QMessageBox box(icon_of(style), literal_title(title), prompt);
    box.setTextFormat(Qt::PlainText);
    switch (style & 0x0F) {
    case kOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case kYesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case kYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    widen_to_title(box);
    switch (run_modal(box)) {
    case QMessageBox::Cancel: return kAnswerCancel;
    case QMessageBox::Yes: return kAnswerYes;
    case QMessageBox::No: return kAnswerNo;
    default: return kAnswerOk;
    }
}

QString QtDialogs::inputbox(const QString& prompt, const QString& title, const QString& initial) {
    QInputDialog box;
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(literal_title(title));
    box.setLabelText(literal_mnemonics(prompt));
    // The box's own label and line edit, which it makes for text input.
    if (auto* label = box.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    if (auto* edit = box.findChild<QLineEdit*>()) {
        keep_single_line(edit);
        keep_menu_keys_out(edit);
    }
    box.setTextValue(initial);
    return run_modal(box) == QDialog::Accepted ? box.textValue() : QString();
}

// The dialogs are Qt's own, never the desktop's, which could not be run as every dialog of the program is.
bool QtDialogs::choose_color(std::uint32_t* color) {
    const std::uint32_t c = *color;
    QColorDialog dialog(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    *color = to_colorref(dialog.selectedColor());
    return true;
}

bool QtDialogs::choose_font(FontChoice* font) {
    FontDialog dialog(*font);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    *font = dialog.choice();
    return true;
}

bool QtDialogs::open_file(const FileFilter& filter, QString* path) {
    FileOpenDialog dialog(filter);
    if (run_modal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    *path = dialog.selectedFiles().front();
    return true;
}

void QtDialogs::popup_menu(Form& owner, MenuItem& menu) {
    QMenu popup(owner.widget());
    fill_popup(&popup, menu);
    popup.exec(QCursor::pos());
}

int FakeDialogs::msgbox(const QString& prompt, int style, const QString& title) {
    calls.push_back({"msgbox", prompt, style, title, 0, {}, {}});
    if (msgbox_answers.empty())
        return kAnswerOk;
    const int answer = msgbox_answers.front();
    msgbox_answers.pop_front();
    return answer;
}

QString FakeDialogs::inputbox(const QString& prompt, const QString& title, const QString&) {
    calls.push_back({"inputbox", prompt, 0, title, 0, {}, {}});
    if (input_answers.empty())
        return QString();
    const QString answer = input_answers.front();
    input_answers.pop_front();
    return answer;
}

bool FakeDialogs::choose_color(std::uint32_t* color) {
    calls.push_back({"color", {}, 0, {}, *color, {}, {}});
    if (color_answers.empty())
        return false;
    *color = color_answers.front();
    color_answers.pop_front();
    return true;
}

bool FakeDialogs::choose_font(FontChoice* font) {
    calls.push_back({"font", font->name, 0, {}, 0, *font, {}});
    if (font_answers.empty())
        return false;
    *font = font_answers.front();
    font_answers.pop_front();
    return true;
}

bool FakeDialogs::open_file(const FileFilter& filter, QString* path) {
    calls.push_back({"open", filter.filter, 0, filter.title, 0, {}, filter.folder});
    if (file_answers.empty())
        return false;
    *path = file_answers.front();
    file_answers.pop_front();
    return !path->isEmpty();
}

void FakeDialogs::popup_menu(Form&, MenuItem& menu) {
    calls.push_back({"popup", menu.name(), 0, {}, 0, {}, {}});
    if (popup_answers.empty())
        return;
    const QString name = popup_answers.front();
    popup_answers.pop_front();
    for (MenuItem* child : menu.children())
        if (child->name() == name && child->enabled() && child->visible())
            child->click();
}

}  // namespace tk
