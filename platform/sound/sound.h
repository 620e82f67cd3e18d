// Sound effects and the application's wave-out volume, as the program uses them: a wave file started
// without waiting (one sound at a time, a new one cuts the old), a file played to its end within a bound,
// the system beep, and the volume value. A missing or bad file, or no audio device, is silence.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <string>

namespace sound {

class Sound {
public:
    virtual ~Sound() = default;

    // Starts the file and returns at once; whatever was playing stops. False when the file cannot be
    // played (the caller ignores it: silence).
    virtual bool play_async(const std::string& path) = 0;
    bool play_async(const QString& path) { return play_async(path.toStdString()); }

    // Plays the file and returns when it has ended or after `bound`, whichever is first (then the sound is
    // stopped). True when it played to its end.
    virtual bool play_to_end(const std::string& path, std::chrono::milliseconds bound) = 0;
    bool play_to_end(const QString& path, std::chrono::milliseconds bound) {
        return play_to_end(path.toStdString(), bound);
    }

    // The short system warning sound; cuts whatever was playing.
    virtual void beep() = 0;

    // The wave-out volume: left channel in the low word, right in the high word (0xFFFFFFFF at start).
    virtual std::uint32_t wave_out_volume() const = 0;
    virtual void set_wave_out_volume(std::uint32_t volume) = 0;
};

}  // namespace sound
