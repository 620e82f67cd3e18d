/*
 * Tests sound::start_mixer against a fake launcher and makes one check of the real
 * SystemLauncher's lookup. The fake maps program names to paths and records every start attempt,
 * including failed ones. It also fails any path listed in broken, so its started list shows which
 * candidates start_mixer tried and in what order.
 */
#include "platform/sound/mixer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

class FakeLauncher final : public sound::ProgramLauncher {
public:
    // A name not in installed gives an empty string, which is the fake's form of not found.
    std::string find_program(const std::string& name) override {
        auto it = installed.find(name);
        return it == installed.end() ? std::string() : it->second;
    }
    // The attempt is recorded before success is decided, so failed starts also show up in started.
    bool start_detached(const std::string& path, const std::vector<std::string>& arguments) override {
        started.push_back({path, arguments});
        return !broken.count(path);
    }
    std::map<std::string, std::string> installed;  // name -> path
    std::set<std::string> broken;                  // paths that fail to start
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
};

TEST(Mixer, NoneFoundStartsNothingAndReportsFailure) {
    FakeLauncher launcher;
    EXPECT_FALSE(sound::start_mixer(launcher));
    EXPECT_TRUE(launcher.started.empty());
}

TEST(Mixer, StartsTheFirstFoundMixer) {
    FakeLauncher launcher;
    // std::map orders kmix before pavucontrol, so seeing pavucontrol started shows that
    // start_mixer picks by its own preference and not by the map's order.
    launcher.installed = {{"kmix", "/usr/bin/kmix"}, {"pavucontrol", "/usr/bin/pavucontrol"}};
    EXPECT_TRUE(sound::start_mixer(launcher));
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].first, "/usr/bin/pavucontrol");
}

TEST(Mixer, FallsBackWhenAFoundMixerFailsToStart) {
    FakeLauncher launcher;
    launcher.installed = {{"pavucontrol", "/usr/bin/pavucontrol"},
                          {"gnome-control-center", "/usr/bin/gnome-control-center"}};
    launcher.broken = {"/usr/bin/pavucontrol"};
    EXPECT_TRUE(sound::start_mixer(launcher));
    ASSERT_EQ(launcher.started.size(), 2u);
    EXPECT_EQ(launcher.started[1].first, "/usr/bin/gnome-control-center");
    EXPECT_EQ(launcher.started[1].second, std::vector<std::string>{"sound"});  // opens at its sound page

    // started is never cleared, so the second run checks only the result, now that every installed
    // mixer fails.
    launcher.broken.insert("/usr/bin/gnome-control-center");
    EXPECT_FALSE(sound::start_mixer(launcher));
}

TEST(Mixer, SystemLauncherFindsNothingForAnUnknownName) {
    sound::SystemLauncher launcher;
    EXPECT_EQ(launcher.find_program("no-such-mixer-program-here"), "");
    // Relies on sh being on the search path of the machine that runs the test.
    EXPECT_FALSE(launcher.find_program("sh").empty());
}

}  // namespace
