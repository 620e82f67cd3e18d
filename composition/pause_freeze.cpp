// Pause, freeze with its blinking button, the sound-effects switch and the palette's own delay.
#include "pump.h"
#include "toolbar.h"
#include "velmira.h"

namespace vp {

namespace {

const QString kPause = QStringLiteral("Pause");
const QString kPaused = QStringLiteral("Paused");

}  // namespace

// The pausing call holds whoever pumped its click until a second call, made from inside this loop's
// pumps, puts the tag back; the loop notices at the end of its current pass.
void toolbar::pauseall() {
    if (tlb_pause->tag == kPause) {
        vm.statusupd(QStringLiteral("SYS:Paused."));
        tlb_pause->tag = kPaused;
        vm.menu("menu_pause")->set_caption(kPaused);
        do {
            tlb_pause->set_picture(pauseylo->picture());
            wait(1);
            tlb_pause->set_picture(pausenor->picture());
            wait(1);
            tk::pump();
        } while (tlb_pause->tag == kPaused);
        return;
    }
    vm.statusupd(QStringLiteral("SYS: Resumed"));
    vm.menu("menu_pause")->set_caption(kPause);
    tlb_pause->tag = kPause;
}

// Pumps events until `secs` have passed on the monotonic clock, sleeping between events.
void toolbar::wait(float secs) { tk::wait(*vm.services.clock, secs); }

void toolbar::hold_image() {
    capture_state& capture = vm.st.capture;
    if (capture.frozen) {
        vm.statusupd(QStringLiteral("USR: Freeze Video OFF"));
        capture.frozen = false;
        tlb_hold->tag = QStringLiteral("Freeze video ON");
        vm.menu("menu_freeze")->set_checked(false);
        vm.vload->cls();
        vm.kload->cls();
        vm.holdtimer->set_enabled(false);
        th1->tag = QStringLiteral("1");
        tlb_hold->set_picture(th1->picture());
        return;
    }
    vm.statusupd(QStringLiteral("USR: Freeze video ON"));
    capture.frozen = true;
    tlb_hold->tag = QStringLiteral("Freeze video OFF");
    vm.menu("menu_freeze")->set_checked(true);
    vm.holdtimer->set_enabled(true);
    th1->tag = QStringLiteral("1");
    tlb_hold->set_picture(th2->picture());
}

void toolbar::sfx_picfix() {
    audio_state& audio = vm.st.audio;
    if (audio.sfx_on) {
        audio.sfx_on = false;
        tlb_sfx->set_picture(sndoff->picture());
        tlb_sfx->tag = QStringLiteral("Sound effects on");
        return;
    }
    audio.sfx_on = true;
    tlb_sfx->set_picture(sndon->picture());
    tlb_sfx->tag = QStringLiteral("Sound effects off");
}

void velmira::menu_freeze_Click() { toolbar->hold_image(); }

// Every second while frozen the freeze button swaps its two faces.
void velmira::holdtimer_Timer() {
    if (toolbar->th1->tag == QStringLiteral("1")) {
        toolbar->tlb_hold->set_picture(toolbar->th1->picture());
        toolbar->th1->tag = QStringLiteral("2");
    } else {
        toolbar->tlb_hold->set_picture(toolbar->th2->picture());
        toolbar->th1->tag = QStringLiteral("1");
    }
}

void velmira::menu_soundfxtog_Click() { toolbar->sfx_picfix(); }

}  // namespace vp
