// Sound as the program calls it: the sound layer's interface (platform/sound), and the stand-ins the
// program's tests and benchmarks use.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "platform/sound/sound.h"

namespace tk {

using Sound = sound::Sound;

// Plays nothing; the volume starts full.
class SilentSound : public Sound {
public:
    bool play_async(const std::string&) override { return false; }
    bool play_to_end(const std::string&, std::chrono::milliseconds) override { return false; }
    void beep() override {}
    std::uint32_t wave_out_volume() const override { return volume; }
    void set_wave_out_volume(std::uint32_t v) override { volume = v; }
    std::uint32_t volume = 0xFFFFFFFFu;
};

// Records what was played and every volume set, for tests.
class FakeSound : public Sound {
public:
    bool play_async(const std::string& path) override {
        played.push_back(QString::fromStdString(path));
        return true;
    }
    bool play_to_end(const std::string& path, std::chrono::milliseconds) override {
        played.push_back(QString::fromStdString(path));
        played_to_end.push_back(QString::fromStdString(path));
        return true;
    }
    void beep() override { ++beeps; }
    std::uint32_t wave_out_volume() const override { return volume; }
    void set_wave_out_volume(std::uint32_t v) override {
        volume = v;
        volume_sets.push_back(v);
    }

    std::vector<QString> played;         // both kinds of play, in order
    std::vector<QString> played_to_end;
    std::vector<std::uint32_t> volume_sets;
    int beeps = 0;
    std::uint32_t volume = 0xFFFFFFFFu;
};

}  // namespace tk
