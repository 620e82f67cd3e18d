// Starting the desktop's volume mixer program by name. Only graphical mixers are tried: a terminal mixer
// would need a terminal the program does not have.
#pragma once

#include <string>
#include <vector>

namespace sound {

// The program search and start, behind an interface so tests can answer "none found".
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Full path of an executable found on PATH, or "" when there is none.
    virtual std::string find_program(const std::string& name) = 0;
    // Starts it detached from this process; false when it could not be started.
    virtual bool start_detached(const std::string& path, const std::vector<std::string>& arguments) = 0;
};

// QStandardPaths::findExecutable and QProcess::startDetached.
class SystemLauncher final : public ProgramLauncher {
public:
    std::string find_program(const std::string& name) override;
    bool start_detached(const std::string& path, const std::vector<std::string>& arguments) override;
};

struct MixerProgram {
    const char* name;
    std::vector<std::string> arguments;
};

// Known graphical mixers, most common first.
const std::vector<MixerProgram>& mixer_programs();

// Starts the first known mixer found on PATH that starts; false when none could be started.
bool start_mixer(ProgramLauncher& launcher);

}  // namespace sound
