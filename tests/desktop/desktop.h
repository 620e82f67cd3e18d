// A private X display with a window manager for the tests of this program, and xdotool to send real key
// events through it.
#pragma once

#include <string>

struct Desktop {
    std::string display;  // ":N" once started
    std::string missing;  // why the desktop could not be started; empty when it runs
};

const Desktop& desktop();
