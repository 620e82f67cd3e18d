// Message boxes, input boxes, the common dialogs and pop-up menus, behind one injectable interface.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tk {

class Form;
class MenuItem;

// Message box styles (buttons + icon) and answers, by the numbers the program uses.
enum MsgStyle : int {
    kOkOnly = 0, kOkCancel = 1, kYesNoCancel = 3, kYesNo = 4,
    kCritical = 16, kQuestion = 32, kExclamation = 48, kInformation = 64,
};
enum MsgAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

struct FontChoice {
    QString name;
    double size = 8.0;
    bool bold = false;
    bool italic = false;
};

struct FileFilter {
    QString title;
    QString filter;  // "Bitmaps (*.bmp)"
    QString folder;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Returns one of MsgAnswer.
    virtual int msgbox(const QString& prompt, int style, const QString& title) = 0;
    // The typed text, or "" when cancelled.
    virtual QString inputbox(const QString& prompt, const QString& title, const QString& initial) = 0;
    // Colours are 0x00BBGGRR; false when cancelled.
    virtual bool choose_color(std::uint32_t* color) = 0;
    virtual bool choose_font(FontChoice* font) = 0;
    // The chosen path, false when cancelled.
    virtual bool open_file(const FileFilter& filter, QString* path) = 0;
    // Shows the item's children as a pop-up menu at the pointer; a chosen item's Click runs.
    virtual void popup_menu(Form& owner, MenuItem& menu) = 0;
};

// Qt dialogs.
class QtDialogs : public Dialogs {
public:
    int msgbox(const QString& prompt, int style, const QString& title) override;
    QString inputbox(const QString& prompt, const QString& title, const QString& initial) override;
    bool choose_color(std::uint32_t* color) override;
    bool choose_font(FontChoice* font) override;
    bool open_file(const FileFilter& filter, QString* path) override;
    void popup_menu(Form& owner, MenuItem& menu) override;
};

// Scripted answers for tests; every call is recorded.
class FakeDialogs : public Dialogs {
public:
    struct Call {
        std::string kind;  // "msgbox", "inputbox", "color", "font", "open", "popup"
        QString text;      // prompt, or the pop-up menu's name
        int style = 0;
        QString title;
        // What the dialog was opened on: the colour, the font, the starting folder.
        std::uint32_t color = 0;
        FontChoice font;
        QString folder;
    };

    int msgbox(const QString& prompt, int style, const QString& title) override;
    QString inputbox(const QString& prompt, const QString& title, const QString& initial) override;
    bool choose_color(std::uint32_t* color) override;
    bool choose_font(FontChoice* font) override;
    bool open_file(const FileFilter& filter, QString* path) override;
    void popup_menu(Form& owner, MenuItem& menu) override;

    // Answers are taken in order; when a queue is empty the default answer is used (OK, "", cancel).
    std::deque<int> msgbox_answers;
    std::deque<QString> input_answers;
    std::deque<std::uint32_t> color_answers;
    std::deque<FontChoice> font_answers;
    std::deque<QString> file_answers;
    std::deque<QString> popup_answers;  // name of the item to click; "" clicks nothing
    std::vector<Call> calls;
};

}  // namespace tk
