// The history strip: five small viewers down the main panel's left edge, each keeping the published picture
// it loaded, with the time it was shown.
#pragma once

#include <QString>

#include "control.h"

namespace viewer {
class PictureViewer;
}

namespace vp {

// A picture viewer placed like any other control of a panel.
class picture_viewer_control final : public tk::Control {
public:
    picture_viewer_control(tk::Control* parent, QString name);

    viewer::PictureViewer* viewer() const;
    // The path of the picture shown ("" when empty).
    QString ImageFile() const;
    // Loads and shows the file by path; false, with the reason in error_text(), when it cannot be shown.
    bool set_ImageFile(const QString& path);
    QString error_text() const;
};

constexpr int kHistorySlots = 5;
constexpr tk::Colorref kHistoryNewest = 0x000000FF;  // red
constexpr tk::Colorref kHistoryOlder = 0x00FFFFFF;   // white

}  // namespace vp
