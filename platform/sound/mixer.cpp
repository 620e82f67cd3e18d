/*
 * Finds and starts a graphical volume mixer. start_mixer walks mixer_programs in order, asks the
 * launcher for each name's path, and starts the first one that is found and starts. SystemLauncher
 * is the Qt-backed launcher.
 */
#include "platform/sound/mixer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace sound {

std::string SystemLauncher::find_program(const std::string& name) {
    // An empty result means no executable of that name was found, which start_mixer treats as not
    // installed.
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

bool SystemLauncher::start_detached(const std::string& path, const std::vector<std::string>& arguments) {
    QStringList args;
    for (const std::string& a : arguments) args << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(path), args);
}

const std::vector<MixerProgram>& mixer_programs() {
    static const std::vector<MixerProgram> programs = {
        {"pavucontrol", {}},
        {"pavucontrol-qt", {}},
        {"gnome-control-center", {"sound"}},
        {"mate-volume-control", {}},
        {"xfce4-mixer", {}},
        {"kmix", {}},
        {"qasmixer", {}},
        {"gnome-alsamixer", {}},
    };
    return programs;
}

bool start_mixer(ProgramLauncher& launcher) {
    for (const MixerProgram& mixer : mixer_programs()) {
        const std::string path = launcher.find_program(mixer.name);
        // A program that is found but fails to start does not end the search; the next name is
        // tried.
        if (!path.empty() && launcher.start_detached(path, mixer.arguments)) return true;
    }
    return false;
}

}  // namespace sound
