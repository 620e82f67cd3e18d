// vpregsvr [/u] PATH: registers (or with /u removes) the in-process server at PATH in the per-user
// registry by calling its own DllRegisterServer or DllUnregisterServer.
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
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
    void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "vpregsvr: cannot load %s: %s\n", path, ::dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    using Entry = HRESULT (*)();
    auto function = reinterpret_cast<Entry>(::dlsym(library, entry));
    if (!function) {
        std::fprintf(stderr, "vpregsvr: %s has no %s\n", path, entry);
        return 1;
    }
    const HRESULT hr = function();
    if (FAILED(hr)) {
        std::fprintf(stderr, "vpregsvr: %s failed with 0x%08X\n", entry, static_cast<unsigned>(hr));
        return 1;
    }
    return 0;
}
