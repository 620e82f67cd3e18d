// The platform layers the program uses, created once at start (tests build one with fakes).
#pragma once

namespace capture {
class CaptureSystem;
class Clipboard;
}  // namespace capture

namespace tk {

class Clock;
class Dialogs;
class ProgramEnd;
class Sound;

struct Services {
    Clock* clock = nullptr;
    Dialogs* dialogs = nullptr;
    ProgramEnd* program_end = nullptr;
    Sound* sound = nullptr;
    capture::CaptureSystem* capture = nullptr;
    capture::Clipboard* clipboard = nullptr;
};

}  // namespace tk
