/*
 * Builds the borderless, white goodbye window, kept out of the taskbar, with a stretched
 * background picture, an icon and a red version label, all loaded from the program folder.
 * Form_Load places it at a fixed offset from the main window and makes it topmost. It then grows
 * the label's font in steps, pumping events after each one, and plays the farewell sound until it
 * ends or the time bound passes. velmira::show_quitform creates the window on first use, runs the
 * load and then takes it out of the topmost layer; hide_quitform hides it only if it was ever
 * created.
 */
#include "quitform.h"

#include <QImage>

#include <chrono>

#include "pump.h"
#include "sound.h"
#include "velmira.h"

namespace vp {

namespace {

constexpr double kOffsetLeft = 1252, kOffsetTop = 2927;
constexpr double kTextLeft = 1440, kTextTop = 1980;
constexpr double kGrowPause = 0.0005;
constexpr tk::Colorref kWhite = 0x00FFFFFF, kRed = 0x000000FF;
// The farewell is short; a sound device that never drains does not hold the shutdown longer than this.
constexpr std::chrono::milliseconds kFarewellBound{10000};

// An unreadable file gives a null image, which is returned as is; anything loaded is converted to
// 32-bit RGB.
QImage load_picture(const QString& path) {
    QImage img(path);
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

quitform::quitform(velmira& owner) : vm(owner), form(std::make_unique<tk::Form>("quitform")) {
    form->set_form_border(tk::FormBorder::none);
    form->set_in_taskbar(false);
    form->set_back_color(kWhite);
    form->move(0, 0, kWidth, kHeight);
    form->on_query_unload = [] {};  // the shutdown hides it

    const QString folder = vm.st.app.app_path;
    background = new tk::ImageBox(form.get(), "Image1");
    background->set_stretch(true);
    background->move(0, 0, kWidth, kHeight);
    background->set_picture(load_picture(folder + QStringLiteral("quitpic.bmp")));
    icon = new tk::ImageBox(form.get(), "Image2");
    icon->move(120, kHeight - 360, 240, 240);
    icon->set_picture(load_picture(folder + QStringLiteral("vpicon16.bmp")));

    betaver = new tk::Label(form.get(), "betaver", QStringLiteral("BETA 3"));
    betaver->set_fore_color(kRed);
    betaver->set_alignment(tk::Label::kCenter);
    betaver->move(kTextLeft, kTextTop, 0, 0);
    betaver->set_font({QStringLiteral("Arial"), 8.25, true, false});
    betaver->set_auto_size(true);
}

quitform::~quitform() = default;

void quitform::Form_Load() {
    form->move(vm.form->left() + kOffsetLeft, vm.form->top() + kOffsetTop);
    form->set_topmost(true);
    tk::pump();
    tk::FontSpec font = betaver->font();
    font.size = kFirstSize;
    betaver->set_font(font);
    form->show();
    tk::pump();
    // Sizes go 1, 5, 9 … 45: the next size, 49, is past the last size of 48, so twelve steps are
    // drawn.
    for (int size = kFirstSize; size <= kLastSize; size += kSizeStep) {
        betaver->hide();
        font.size = size;
        betaver->set_font(font);
        betaver->show();
        tk::pump();
        vm.wait(kGrowPause);
    }
    if (vm.st.audio.sfx_on)
        vm.services.sound->play_to_end((vm.st.app.app_path + QStringLiteral("goodbye.wav")).toStdString(),
                                       kFarewellBound);
}

}  // namespace vp

namespace vp {

// The shutdown's goodbye: the window's load runs its animation and sound, then it leaves the topmost layer
// where it stands.
void velmira::show_quitform() {
    // Created once and reused by later calls.
    if (!goodbye)
        goodbye = std::make_unique<vp::quitform>(*this);
    goodbye->Form_Load();
    goodbye->form->set_topmost(false);
}

void velmira::hide_quitform() {
    if (goodbye)
        goodbye->form->hide();
}

}  // namespace vp
