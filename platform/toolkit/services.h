// The platform layers the program uses, created once at start (tests build one with fakes).
#pragma once

namespace capture {
class CaptureSystem;
class Clipboard;
}  // namespace capture
namespace sound {
class Sound;
class ProgramLauncher;
}  // namespace sound
namespace help {
class Help;
}  // namespace help
namespace ftp {
class FtpControl;
}  // namespace ftp
namespace pointer {
class Pointer;
}  // namespace pointer
namespace seal {
class Sealer;
}  // namespace seal

namespace tk {

class Clock;
class Dialogs;
class ProgramEnd;
using Sound = sound::Sound;

struct Services {
    Clock* clock = nullptr;
    Dialogs* dialogs = nullptr;
    ProgramEnd* program_end = nullptr;
    Sound* sound = nullptr;
    capture::CaptureSystem* capture = nullptr;
    capture::Clipboard* clipboard = nullptr;
    // Starts the desktop's mixer program; none means no mixer can be found.
    sound::ProgramLauncher* launcher = nullptr;
    // The help window; none shows no help.
    help::Help* help = nullptr;
    // The FTP client control the publishing turn drives; none ends every FTP run at once.
    ftp::FtpControl* ftp = nullptr;
    // Pointer warp and confinement; none moves and confines nothing (the picture keeps the pointer inside).
    pointer::Pointer* pointer = nullptr;
    // Seals the FTP password written into profiles; none makes every profile save and sealed load fail.
    seal::Sealer* sealer = nullptr;
};

}  // namespace tk
