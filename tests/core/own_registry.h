// A per-user registry of the test program's own for the whole run: XDG_CONFIG_HOME points at a new temporary
// folder, so no test reads what a build or another program left in the user's, and the GIF server next to
// the test program is registered there, as the program registers its own at start-up. Made in main, before
// any thread that could read the environment.
#pragma once

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "makegif_interface.h"

class OwnRegistry {
public:
    OwnRegistry() {
        if (!dir_.isValid()) {
            std::fprintf(stderr, "no temporary folder for the registry\n");
            std::exit(1);
        }
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
        const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const com::Registration outcome =
            com::ensure_registered(CLSID_MakeGIF, (folder / TESSORA_FILE_NAME).string());
        if (FAILED(outcome.result))
            std::fprintf(stderr, "GIF server not registered: %s\n", outcome.why.c_str());
    }

private:
    QTemporaryDir dir_;
};
