// The palette's Images and Image Mode pages: which stamp picture the picture stamp puts on the frame, the
// user's own picture file as stamp 18, and the raster operation it is put on with.
#include "core/velmira.h"
#include "dialogs.h"
#include "picture_file.h"
#include "toolbar.h"

namespace vp {

namespace {

constexpr int kUserStamp = 18;
constexpr int kInformation = 64;
const QString kTitle = QStringLiteral("Velmira PRO");
const QString kNotAPicture = QStringLiteral("This is not a valid bitmap file.");
// The file dialog answers a cancel with an empty path; no real path is this short.
constexpr qsizetype kShortestPath = 4;
// The stamp is used at its own size over frames of at most 640 x 480; a picture past this many pixels
// would cost seconds and gigabytes to decode and dither, so it is refused like any unreadable file.
constexpr qint64 kMaxStampPixels = qint64(4096) * 4096;

}  // namespace

void toolbar::image_mode_Click(tk::OptionButton* option) {
    if (option->value())
        vm.st.imaging.draw.rop = image_mode_of(option);
}

void toolbar::stamp_picture_MouseUp(int number) {
    stamp_pictures.at(std::size_t(number - 1))->set_border_style(1);
    vm.st.imaging.draw.pic = std::int16_t(number);
}

QImage toolbar::read_user_stamp(const QString& path) { return tk::load_picture(path, kMaxStampPixels); }

void toolbar::Image9_MouseUp() {
    Image9->set_border_style(1);
    tk::Dialogs& dialogs = *vm.services.dialogs;
    try {
        chooser->Flags = tk::CommonDialog::cdlOFNFileMustExist;
        chooser->InitDir = vm.st.app.app_path;
        chooser->Filter.clear();
        chooser->ShowOpen();
    } catch (const std::exception& e) {
        dialogs.msgbox(QString::fromLocal8Bit(e.what()), kInformation, kTitle);
        return;
    }
    const QString path = chooser->FileName;
    if (path.size() <= kShortestPath)
        return;
    const QImage picture = read_user_stamp(path);
    if (picture.isNull()) {
        dialogs.msgbox(kNotAPicture, kInformation, kTitle);
        return;
    }
    Image9->set_picture(picture);
    vm.st.imaging.draw.pic = kUserStamp;
}

}  // namespace vp
