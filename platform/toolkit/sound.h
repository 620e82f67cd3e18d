// Sound as the program calls it; the real layer comes with the sound library.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace tk {

class Sound {
public:
    virtual ~Sound() = default;
    // Starts playing a wave file without waiting; a new sound cuts the old one. Missing file: silence.
    virtual void play_async(const QString& path) = 0;
    // The system beep.
    virtual void beep() = 0;
    // Wave-out volume of device 0: left channel in the low 16 bits, right in the high 16 bits.
    virtual std::uint32_t wave_out_volume() = 0;
};

class SilentSound : public Sound {
public:
    void play_async(const QString&) override {}
    void beep() override {}
    std::uint32_t wave_out_volume() override { return 0xFFFFFFFFu; }
};

// Records what was played, for tests.
class FakeSound : public Sound {
public:
    void play_async(const QString& path) override { played.push_back(path); }
    void beep() override { ++beeps; }
    std::uint32_t wave_out_volume() override { return volume; }

    std::vector<QString> played;
    int beeps = 0;
    std::uint32_t volume = 0xFFFFFFFFu;
};

}  // namespace tk
