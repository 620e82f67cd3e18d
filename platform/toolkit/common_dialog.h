// The common dialog control: one object on a form whose properties preset the colour, font and file-open
// dialogs and receive their answers, and whose Action shows a dialog and waits until it closes. The dialogs
// themselves are the injectable Dialogs service (Qt's dialogs, or scripted answers in tests).
#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

#include "control.h"

namespace tk {

class Dialogs;

// A dialog that cannot be set up or shown; the text is the failure's own.
struct DialogError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class CommonDialog {
public:
    // Values of Action.
    enum : int { kActionOpen = 1, kActionColor = 3, kActionFont = 4 };
    // Flags of the colour dialog.
    static constexpr std::int32_t cdlCCRGBInit = 0x1;    // open on Color
    static constexpr std::int32_t cdlCCFullOpen = 0x2;   // custom-colour part expanded
    // Flags of the font dialog.
    static constexpr std::int32_t cdlCFScreenFonts = 0x1;
    static constexpr std::int32_t cdlCFPrinterFonts = 0x2;
    // Flags of the file-open dialog.
    static constexpr std::int32_t cdlOFNFileMustExist = 0x1000;

    CommonDialog(QString name, Dialogs* dialogs);

    const QString& name() const { return name_; }

    std::int32_t Flags = 0;
    // The colour dialog's colour (0x00BBGGRR): the dialog opens on it and a confirmed choice replaces it.
    Colorref Color = 0;
    // The font dialog's font: presets it, and a confirmed choice replaces all four.
    QString FontName;
    float FontSize = 8.0f;
    bool FontBold = false;
    bool FontItalic = false;
    // The file-open dialog: the chosen path ("" after a cancel), the starting folder, the filter
    // ("Bitmaps (*.bmp)"; empty lists every file) and the title (empty: the dialog's own).
    QString FileName;
    QString InitDir;
    QString Filter;
    QString DialogTitle;

    // Shows the dialog of `action` (1 open, 3 colour, 4 font) and returns when it is closed. A cancelled
    // colour or font dialog leaves the properties as they were. Raises DialogError when the dialog
    // cannot be shown (no dialog service, an action this control does not offer, a font dialog asked
    // to list no fonts).
    void set_Action(int action);
    void ShowOpen() { set_Action(kActionOpen); }
    void ShowColor() { set_Action(kActionColor); }
    void ShowFont() { set_Action(kActionFont); }
    int Action() const { return action_; }
    // True when the last dialog shown was cancelled.
    bool cancelled() const { return cancelled_; }

private:
    void show_open();
    void show_color();
    void show_font();

    QString name_;
    Dialogs* dialogs_;
    int action_ = 0;
    bool cancelled_ = false;
};

}  // namespace tk
