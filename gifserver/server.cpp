// The server's four entry points: the class object, the unload query and self-registration in the
// per-user registry.
#include <atomic>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <new>
#include <string>

#include "makegif.h"
#include "registry.h"

// Gives the entry points C names and default visibility, so they can be found by symbol name even
// if the library hides its other symbols.
#define TESSORA_EXPORT extern "C" __attribute__((visibility("default")))

namespace tessora {

namespace {

// LockServer(true) calls minus LockServer(false) calls; DllCanUnloadNow needs both this and
// g_live_objects to be zero.
std::atomic<long> g_server_locks{0};

constexpr const char* kProgId = "Rastrelserver.MakeGIF";
constexpr const char* kLibraryName = "Rastrelserver";

// One class object per process; it lives as long as the library.
class MakeGIFFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static object that is never deleted, so AddRef and Release keep no count
    // and return fixed values.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // nothrow new turns an allocation failure into E_OUTOFMEMORY instead of an exception.
        auto* instance = new (std::nothrow) MakeGIFObject();
        if (!instance)
            return E_OUTOFMEMORY;
        // The count goes from 1 to 2 if QueryInterface succeeds, then back to 1 after Release. For
        // an unknown riid, QueryInterface fails and Release drops the only reference, deleting the
        // object.
        const HRESULT hr = instance->QueryInterface(riid, object);
        instance->Release();  // the interface pointer, if any, holds the object now
        return hr;
    }
    HRESULT LockServer(int lock) override {
        if (lock)
            ++g_server_locks;
        else
            --g_server_locks;
        return S_OK;
    }
};

MakeGIFFactory g_factory;

// Finds this library's file from the address of one of its own functions, then resolves it to an
// absolute path; an empty string means either step failed.
std::string own_path() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&own_path), &info) || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved))
        return {};
    return resolved;
}

std::string class_key() { return "CLSID\\" + com::guid_to_string(CLSID_MakeGIF); }
std::string interface_key() { return "Interface\\" + com::guid_to_string(IID__MakeGIF); }
std::string library_key() { return "TypeLib\\" + com::guid_to_string(LIBID_Rastrelserver); }

}  // namespace

}  // namespace tessora

using namespace tessora;

// Only CLSID_MakeGIF is served; the factory itself answers only IUnknown and IClassFactory.
TESSORA_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(clsid == CLSID_MakeGIF))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, object);
}

TESSORA_EXPORT HRESULT DllCanUnloadNow() {
    return g_live_objects == 0 && g_server_locks == 0 ? S_OK : S_FALSE;
}

// Writes nine keys. Registration is refused without a path, because the InprocServer32 entry and
// the type library entry both need one.
TESSORA_EXPORT HRESULT DllRegisterServer() {
    const std::string path = own_path();
    if (path.empty())
        return SELFREG_E_CLASS;
    const std::string clsid = com::guid_to_string(CLSID_MakeGIF);
    const std::string libid = com::guid_to_string(LIBID_Rastrelserver);
    const std::map<std::string, std::string> entries = {
        {class_key(), "MakeGIF"},
        {class_key() + "\\InprocServer32", path},
        {class_key() + "\\ProgID", kProgId},
        {class_key() + "\\TypeLib", libid},
        {std::string(kProgId) + "\\CLSID", clsid},
        {interface_key(), "_MakeGIF"},
        {interface_key() + "\\TypeLib", libid},
        {library_key() + "\\1.0", kLibraryName},
        {library_key() + "\\1.0\\0\\linux", path},
    };
    return com::registry_set(entries) ? S_OK : SELFREG_E_CLASS;
}

TESSORA_EXPORT HRESULT DllUnregisterServer() {
    bool ok = true;
    // Every tree is attempted even after a failure, because registry_delete_tree is evaluated
    // before `&& ok` and so is never skipped.
    for (const std::string& key : {class_key(), interface_key(), library_key(), std::string(kProgId)})
        ok = com::registry_delete_tree(key) && ok;
    return ok ? S_OK : SELFREG_E_CLASS;
}
