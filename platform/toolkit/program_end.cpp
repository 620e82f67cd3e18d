#include "program_end.h"

#include <cstdio>
#include <cstdlib>

namespace tk {

void ProcessEnd::end_program(int code) {
    // Nested loops may be on the stack: end here, without returning through them or running the
    // destructors of windows that code below us still uses.
    std::fflush(nullptr);
    std::_Exit(code);
}

void FakeProgramEnd::end_program(int c) {
    ended = true;
    code = c;
    throw ProgramEnded(c);
}

}  // namespace tk
