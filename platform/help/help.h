// The program's help: its own HTML help document shown at its contents.
#pragma once

#include <string>
#include <vector>

namespace help {

class Help {
public:
    virtual ~Help() = default;
    // Shows the help document at `path` at its contents. A missing or unreadable file shows nothing and
    // returns false; the caller ignores the result.
    virtual bool show_contents(const std::string& path) = 0;
};

// For the program's tests: records the paths it was asked to show.
class FakeHelp final : public Help {
public:
    bool show_contents(const std::string& path) override {
        shown.push_back(path);
        return result;
    }
    std::vector<std::string> shown;
    bool result = true;
};

}  // namespace help
