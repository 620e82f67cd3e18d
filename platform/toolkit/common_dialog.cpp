#include "common_dialog.h"

#include "dialogs.h"

namespace tk {

CommonDialog::CommonDialog(QString name, Dialogs* dialogs) : name_(std::move(name)), dialogs_(dialogs) {}

void CommonDialog::set_Action(int action) {
    if (!dialogs_)
        throw DialogError("The common dialog function failed during initialization.");
    action_ = action;
    switch (action) {
    case kActionOpen: show_open(); break;
    case kActionColor: show_color(); break;
    case kActionFont: show_font(); break;
    default: throw DialogError("Invalid property value");
    }
}

void CommonDialog::show_open() {
    QString chosen;
    cancelled_ = !dialogs_->open_file({DialogTitle, Filter, InitDir}, &chosen);
    // A cancel is reported as an empty path, whatever the property held before.
    FileName = cancelled_ ? QString() : chosen;
}

void CommonDialog::show_color() {
    // The dialog opens on Color (black unless the caller asked for it), so an untouched confirm keeps it.
    std::uint32_t color = (Flags & cdlCCRGBInit) ? Color : 0;
    cancelled_ = !dialogs_->choose_color(&color);
    if (!cancelled_)
        Color = color & 0x00FFFFFFu;
}

void CommonDialog::show_font() {
    if (!(Flags & (cdlCFScreenFonts | cdlCFPrinterFonts)))
        throw DialogError("There are no fonts installed.");
    FontChoice font{FontName, double(FontSize), FontBold, FontItalic};
    cancelled_ = !dialogs_->choose_font(&font);
    if (cancelled_)
        return;
    FontName = font.name;
    FontSize = float(font.size);
    FontBold = font.bold;
    FontItalic = font.italic;
}

}  // namespace tk
