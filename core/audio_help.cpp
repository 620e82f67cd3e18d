// The application's volume steps, the system mixer and the help document.
#include <algorithm>

#include "dialogs.h"
#include "platform/help/help.h"
#include "platform/sound/mixer.h"
#include "sound.h"
#include "velmira.h"

namespace vp {

namespace {

constexpr std::int32_t kVolumeStep = 0x1000;  // 16 steps span a channel
constexpr std::int32_t kVolumeTop = 0xFFFF;

}  // namespace

// Each channel is bounded on its own: one channel at its limit leaves the other's step intact.
void velmira::step_volume(std::int32_t step) {
    st.audio.vol_left = std::clamp(st.audio.vol_left + step, 0, kVolumeTop);
    st.audio.vol_right = std::clamp(st.audio.vol_right + step, 0, kVolumeTop);
    services.sound->set_wave_out_volume(std::uint32_t(st.audio.vol_right) << 16 | std::uint32_t(st.audio.vol_left));
    // The volume keys sound whether or not sound effects are on.
    services.sound->play_async(st.app.app_path + QStringLiteral("pic.wav"));
}

void velmira::volup() { step_volume(kVolumeStep); }

void velmira::voldown() { step_volume(-kVolumeStep); }

void velmira::smixer() {
    if (services.launcher && sound::start_mixer(*services.launcher))
        return;
    services.dialogs->msgbox(QStringLiteral("Velmira PRO could not find the standard SNDVOL32.EXE mixer."),
                             tk::kOkOnly, QStringLiteral("Velmira PRO"));
}

// A missing help document shows nothing and says nothing.
void velmira::showhelp() {
    if (services.help)
        services.help->show_contents((st.app.app_path + QStringLiteral("vphelp.hlp")).toStdString());
}

}  // namespace vp
