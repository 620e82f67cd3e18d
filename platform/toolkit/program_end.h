// Ending the program from anywhere, also from inside nested event loops, without unwinding them.
#pragma once

#include <stdexcept>

namespace tk {

class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    // Flushes what is buffered and ends the process. Never returns.
    [[noreturn]] virtual void end_program(int code = 0) = 0;
};

class ProcessEnd : public ProgramEnd {
public:
    [[noreturn]] void end_program(int code = 0) override;
};

// Thrown by FakeProgramEnd so a test can observe the end; only tests catch it.
struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int code) : std::runtime_error("program ended"), code(code) {}
    int code;
};

class FakeProgramEnd : public ProgramEnd {
public:
    [[noreturn]] void end_program(int code = 0) override;
    bool ended = false;
    int code = -1;
};

}  // namespace tk
