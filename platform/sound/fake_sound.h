// A sound layer for the program's tests: records every call and plays nothing.
#pragma once

#include "platform/sound/sound.h"
#include "platform/sound/wave.h"

#include <vector>

namespace sound {

class FakeSound final : public Sound {
public:
    enum class Kind { PlayAsync, PlayToEnd, Beep, SetVolume };
    struct Call {
        Kind kind;
        std::string path;                       // PlayAsync, PlayToEnd
        std::chrono::milliseconds bound{0};     // PlayToEnd
        std::uint32_t volume = 0;               // SetVolume
    };

    bool play_async(const std::string& path) override {
        calls.push_back({Kind::PlayAsync, path, {}, 0});
        return play_result;
    }
    bool play_to_end(const std::string& path, std::chrono::milliseconds bound) override {
        calls.push_back({Kind::PlayToEnd, path, bound, 0});
        return play_result;
    }
    void beep() override { calls.push_back({Kind::Beep, {}, {}, 0}); }
    std::uint32_t wave_out_volume() const override { return volume; }
    void set_wave_out_volume(std::uint32_t v) override {
        calls.push_back({Kind::SetVolume, {}, {}, v});
        volume = v;
    }

    // Paths of the played files, in order (both kinds of play).
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.kind == Kind::PlayAsync || c.kind == Kind::PlayToEnd) out.push_back(c.path);
        return out;
    }

    std::vector<Call> calls;
    std::uint32_t volume = kFullVolume;
    bool play_result = true;
};

}  // namespace sound
