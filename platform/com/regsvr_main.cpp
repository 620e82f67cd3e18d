// vpregsvr [/u] PATH: registers (or with /u removes) the in-process server at PATH in the per-user
// registry by calling its own DllRegisterServer or DllUnregisterServer.
#include <cstdio>
#include <cstring>
#include <string>

#include "com.h"

int main(int argc, char** argv) {
    bool unregister = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "/u") == 0 || std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (!path)
            path = argv[i];
        else
            path = nullptr, argc = 0;  // more than one path: show the usage
    }
    if (!path) {
        std::fprintf(stderr, "usage: vpregsvr [/u] PATH\n");
        return 2;
    }
    std::string why;
    if (FAILED(com::self_register(path, unregister, &why))) {
        std::fprintf(stderr, "vpregsvr: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
