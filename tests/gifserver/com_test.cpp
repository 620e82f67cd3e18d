// Component activation: registration with the register tool, CoCreateInstance's results, the server's
// exports and unload query, identity, calls through the raw function table and through dispatch.
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <fstream>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "com_fixture.h"
#include "registry.h"

namespace {

// The registry key of the server's class, in the CLSID\{...} form that the register tool writes.
const std::string kClassKey = "CLSID\\{5C49CA06-1460-11D0-903F-444553540000}";

// canonical resolves links and relative parts; the register tool stores this same resolved path.
std::string real_path(const char* path) { return std::filesystem::canonical(path).string(); }

// Each activation asks for an in-process server, with an optional outer object for aggregation.
HRESULT create(REFIID riid, void** object, IUnknown* outer = nullptr) {
    return CoCreateInstance(CLSID_MakeGIF, outer, CLSCTX_INPROC_SERVER, riid, object);
}

}  // namespace

using Registration = TempRegistry;

TEST_F(Registration, RegisterToolWritesAndRemovesTheClass) {
    // Starting at 1 proves that the failed call writes null into the out pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(create(IID__MakeGIF, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // An unrelated key written before registration must survive unregistration.
    ASSERT_TRUE(com::registry_set({{"Other\\Key", "kept"}}));

    ASSERT_EQ(register_server(), 0);
    EXPECT_EQ(com::registry_file(), dir_ + "/vpcom/registry");
    EXPECT_EQ(com::registry_get(kClassKey + "\\InprocServer32"), real_path(TESSORA_PATH));
    EXPECT_EQ(com::registry_get("Rastrelserver.MakeGIF\\CLSID"), "{5C49CA06-1460-11D0-903F-444553540000}");
    // These keys only need to be present.
    EXPECT_TRUE(com::registry_get("Interface\\{5C49CA05-1460-11D0-903F-444553540000}"));
    EXPECT_TRUE(com::registry_get("TypeLib\\{5C49CA07-1460-11D0-903F-444553540000}\\1.0"));
    ASSERT_EQ(create(IID__MakeGIF, &object), S_OK);
    static_cast<_MakeGIF*>(object)->Release();

    ASSERT_EQ(regsvr(std::string("/u ") + TESSORA_PATH), 0);
    // After /u, no key may contain 5C49CA0, the prefix shared by the class, interface and type
    // library identifiers written above.
    for (const auto& [key, value] : com::registry_read())
        EXPECT_EQ(key.find("5C49CA0"), std::string::npos) << key;
    EXPECT_EQ(com::registry_get("Other\\Key"), "kept");
    EXPECT_EQ(create(IID__MakeGIF, &object), REGDB_E_CLASSNOTREG);
}

// Without a usable XDG_CONFIG_HOME or HOME the registry stays in the account's own home, never in a
// folder that other users can write.
TEST_F(Registration, RegistryFileFallsBackToTheAccountsHome) {
    const char* home_env = std::getenv("HOME");
    const std::string saved_home = home_env ? home_env : "";
    // getpwuid reads the home directory from the user database, independent of HOME.
    const std::string account_home = ::getpwuid(::getuid())->pw_dir;
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        std::string expected;
    };
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config, and an unset or empty HOME
    // falls back to the account's home.
    const Case cases[] = {
        {"relative/dir", "/home/someone", "/home/someone/.config/vpcom/registry"},
        {nullptr, "/home/someone", "/home/someone/.config/vpcom/registry"},
        {nullptr, nullptr, account_home + "/.config/vpcom/registry"},
        {"", "", account_home + "/.config/vpcom/registry"},
    };
    for (const Case& c : cases) {
        c.xdg ? ::setenv("XDG_CONFIG_HOME", c.xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(com::registry_file(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    // HOME is restored by hand, because TearDown restores only XDG_CONFIG_HOME.
    home_env ? ::setenv("HOME", saved_home.c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(Registration, RegisterToolRefusesBadArguments) {
    // Exit status 2 means no argument was given; 1 means the library is missing or lacks the entry
    // points.
    EXPECT_EQ(regsvr(""), 2);
    EXPECT_EQ(regsvr("/nonexistent/libNothing.so"), 1);
    EXPECT_EQ(regsvr(VPGDI_PATH), 1);  // a library without the entry points
}

TEST_F(Registration, ActivationFailuresGiveTheStandardNumbers) {
    ASSERT_EQ(register_server(), 0);
    void* object = nullptr;
    // Asking for an interface the class does not offer gives E_NOINTERFACE and clears the out
    // pointer.
    EXPECT_EQ(create(IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    auto* outer = reinterpret_cast<IUnknown*>(&object);  // never called
    // Any non-null outer object turns the request into aggregation, which the class refuses.
    EXPECT_EQ(create(IID__MakeGIF, &object, outer), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(create(IID__MakeGIF, nullptr), E_POINTER);

    // Pointing the class at a missing file gives CO_E_DLLNOTFOUND; pointing it at a library that
    // loads but has no entry points gives CO_E_ERRORINDLL.
    ASSERT_TRUE(com::registry_set({{kClassKey + "\\InprocServer32", dir_ + "/missing.so"}}));
    EXPECT_EQ(create(IID__MakeGIF, &object), CO_E_DLLNOTFOUND);
    ASSERT_TRUE(com::registry_set({{kClassKey + "\\InprocServer32", VPGDI_PATH}}));
    EXPECT_EQ(create(IID__MakeGIF, &object), CO_E_ERRORINDLL);
    EXPECT_EQ(object, nullptr);
}

// An installer's check: the registry is rewritten only when it lacks the server or names another file.
TEST_F(Registration, EnsureRegisteredLeavesARightEntryAlone) {
    // The registry first names another path, so the first call rewrites the entry and returns
    // S_OK; the second call finds the right path and returns S_FALSE.
    ASSERT_TRUE(com::registry_set({{kClassKey + "\\InprocServer32", dir_ + "/moved/libTessora.so"}}));
    const com::Registration first = com::ensure_registered(CLSID_MakeGIF, TESSORA_PATH);
    EXPECT_EQ(first.result, S_OK) << first.why;
    EXPECT_EQ(com::registry_get(kClassKey + "\\InprocServer32"), real_path(TESSORA_PATH));
    struct stat before {}, after {};
    ASSERT_EQ(::stat(com::registry_file().c_str(), &before), 0);
    EXPECT_EQ(com::ensure_registered(CLSID_MakeGIF, TESSORA_PATH).result, S_FALSE);
    ASSERT_EQ(::stat(com::registry_file().c_str(), &after), 0);
    // An unchanged inode number shows that the second call wrote nothing.
    EXPECT_EQ(after.st_ino, before.st_ino);  // every write renames a new file into place
}

// A server that loads but cannot be registered is created in this process all the same, ahead of whatever
// the registry names, until a registration succeeds; a library that is no loadable server never is.
TEST_F(Registration, ServerTheRegistryCannotTakeIsUsedInThisProcessOnly) {
    const std::string key = kClassKey + "\\InprocServer32";
    void* object = nullptr;
    struct Refused {
        std::string library;
        HRESULT result;
    };
    // Neither a missing file nor a library without the entry points is registered or kept for this
    // process, and the why text names the library in each case.
    for (const Refused& r : {Refused{dir_ + "/missing.so", CO_E_DLLNOTFOUND}, Refused{VPGDI_PATH, CO_E_ERRORINDLL}}) {
        const com::Registration outcome = com::ensure_registered(CLSID_MakeGIF, r.library);
        EXPECT_EQ(outcome.result, r.result) << r.library;
        EXPECT_FALSE(outcome.in_process_only);
        EXPECT_NE(outcome.why.find(r.library), std::string::npos) << outcome.why;
        // Nothing was registered, so creation still reports the class as unregistered.
        EXPECT_EQ(create(IID__MakeGIF, &object), REGDB_E_CLASSNOTREG);
    }

    // The registry names a library that is gone, and cannot be written: its folder lies under a regular file.
    ASSERT_TRUE(com::registry_set({{key, dir_ + "/moved/libTessora.so"}}));
    // A regular file named file makes dir_/file/config impossible to create, so writing the
    // registry fails.
    std::ofstream(dir_ + "/file") << "not a folder";
    ::setenv("XDG_CONFIG_HOME", (dir_ + "/file/config").c_str(), 1);
    const com::Registration outcome = com::ensure_registered(CLSID_MakeGIF, TESSORA_PATH);
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // SELFREG_E_CLASS reports the failed write, and in_process_only marks that the loaded server
    // will still serve this process.
    EXPECT_EQ(outcome.result, SELFREG_E_CLASS);
    EXPECT_TRUE(outcome.in_process_only);
    EXPECT_NE(outcome.why.find(dir_ + "/file/config/vpcom/registry"), std::string::npos) << outcome.why;
    // Creation succeeds although the registry still names the moved library, because the
    // in-process server comes first.
    ASSERT_EQ(create(IID__MakeGIF, &object), S_OK);
    static_cast<_MakeGIF*>(object)->Release();

    // Registered for real: the registry rules again.
    EXPECT_EQ(com::ensure_registered(CLSID_MakeGIF, TESSORA_PATH).result, S_OK);
    ASSERT_TRUE(com::registry_set({{key, dir_ + "/moved/libTessora.so"}}));
    // After a successful registration the in-process override is gone, so the stale path in the
    // registry is followed and fails.
    EXPECT_EQ(create(IID__MakeGIF, &object), CO_E_DLLNOTFOUND);
}

TEST(ServerLibrary, ExportsOnlyTheFourEntryPoints) {
    // nm -D --defined-only lists the dynamic symbols the library defines; the name is the third
    // field of each line.
    FILE* pipe = ::popen((std::string("nm -D --defined-only ") + TESSORA_PATH).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], type[8], name[400];
        // Each width is one less than its buffer, leaving room for the terminator; lines with
        // fewer than three fields are skipped.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3) names.insert(name);
    }
    // pclose returns the command's status, so a failing nm fails the test.
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(names, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                            "DllUnregisterServer"}));
}

using ServerEntryPoints = TempRegistry;

TEST_F(ServerEntryPoints, CanUnloadOnlyWithoutObjectsOrLocks) {
    ASSERT_EQ(register_server(), 0);
    // dlopen of a library that is already loaded returns that same library, so can_unload sees the
    // objects that CoCreateInstance makes.
    void* library = ::dlopen(TESSORA_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto can_unload = reinterpret_cast<HRESULT (*)()>(::dlsym(library, "DllCanUnloadNow"));
    auto get_class = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(::dlsym(library, "DllGetClassObject"));
    ASSERT_TRUE(can_unload && get_class);

    // S_OK means no live objects and no locks; either of the two objects keeps the answer at
    // S_FALSE until both are released.
    EXPECT_EQ(can_unload(), S_OK);
    _MakeGIF* first = nullptr;
    _MakeGIF* second = nullptr;
    ASSERT_EQ(create(IID__MakeGIF, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(create(IID__MakeGIF, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_NE(first, second);
    EXPECT_EQ(can_unload(), S_FALSE);
    first->Release();
    EXPECT_EQ(can_unload(), S_FALSE);
    second->Release();
    EXPECT_EQ(can_unload(), S_OK);

    IClassFactory* factory = nullptr;
    void* none = nullptr;
    // A class identifier the library does not serve, here the interface's, gives
    // CLASS_E_CLASSNOTAVAILABLE.
    EXPECT_EQ(get_class(IID__MakeGIF, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(get_class(CLSID_MakeGIF, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // A lock alone blocks unloading, even with no object alive.
    EXPECT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(can_unload(), S_FALSE);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(can_unload(), S_OK);
    // dlclose balances this test's dlopen.
    factory->Release();
    ::dlclose(library);
}

using Interface = ServerObject;

TEST_F(Interface, QueryInterfaceKeepsOneIdentity) {
    IUnknown* unknown = nullptr;
    IDispatch* dispatch = nullptr;
    _MakeGIF* again = nullptr;
    ASSERT_EQ(gif->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    ASSERT_EQ(gif->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    ASSERT_EQ(dispatch->QueryInterface(IID__MakeGIF, reinterpret_cast<void**>(&again)), S_OK);
    IUnknown* from_dispatch = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&from_dispatch)), S_OK);
    // Both ways of reaching IUnknown must give the same pointer, the rule that comparisons of
    // object identity rely on.
    EXPECT_EQ(unknown, from_dispatch);
    EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(gif));
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(gif->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    // The out pointer is cleared on failure.
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(gif->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // Four references taken above plus the fixture's.
    EXPECT_EQ(gif->AddRef(), 6u);
    for (IUnknown* p : {static_cast<IUnknown*>(gif), unknown, static_cast<IUnknown*>(dispatch),
                        static_cast<IUnknown*>(again), from_dispatch})
        p->Release();
    // Five releases undo the four queries and the AddRef, so AddRef gives 2 and Release brings the
    // count back to the fixture's 1.
    EXPECT_EQ(gif->AddRef(), 2u);
    EXPECT_EQ(gif->Release(), 1u);
}

// The function table as a client without our headers sees it: slots in the declared order.
namespace {

using I4Get = HRESULT (*)(void*, std::int32_t*);
using I4Put = HRESULT (*)(void*, std::int32_t);
using BoolGet = HRESULT (*)(void*, VARIANT_BOOL*);
using BoolPut = HRESULT (*)(void*, VARIANT_BOOL);
using TextGet = HRESULT (*)(void*, BSTR*);
using Convert = HRESULT (*)(void*, std::int32_t*, std::int32_t*, SAFEARRAY**, std::int32_t*);

// The layout is three IUnknown slots, then four IDispatch slots, then each property's get before
// its put, then the read-only getters, with MakeGIF last. Moving any field would send every call
// below to the wrong function.
struct MakeGifTable {
    void* query_interface;
    void* add_ref;
    ULONG (*release)(void*);
    void* get_type_info_count;
    void* get_type_info;
    void* get_ids_of_names;
    void* invoke;
    I4Get get_trace_control;
    I4Put put_trace_control;
    BoolGet get_interlaced;
    BoolPut put_interlaced;
    I4Get get_transparency_mode;
    I4Put put_transparency_mode;
    I4Get get_transparency_red;
    I4Put put_transparency_red;
    I4Get get_transparency_green;
    I4Put put_transparency_green;
    I4Get get_transparency_blue;
    I4Put put_transparency_blue;
    I4Get get_transparency_x;
    I4Put put_transparency_x;
    I4Get get_transparency_y;
    I4Put put_transparency_y;
    TextGet get_version;
    TextGet get_error_description;
    I4Get get_gif_width;
    I4Get get_gif_height;
    I4Get get_bmp_colors;
    I4Get get_singletons;
    I4Get get_gif_colors;
    Convert make_gif;
};

}  // namespace

TEST_F(Interface, SlotsFollowTheDeclaredOrder) {
    // The first word of the object is the pointer to its function table.
    const auto* table = *reinterpret_cast<MakeGifTable* const*>(gif);
    // Each slot takes the object pointer as an explicit first argument.
    void* self = gif;
    struct Pair { I4Put put; I4Get get; HRESULT (_MakeGIF::*typed_get)(std::int32_t*); };
    const Pair pairs[] = {
        {table->put_trace_control, table->get_trace_control, &_MakeGIF::get_TraceControl},
        {table->put_transparency_mode, table->get_transparency_mode, &_MakeGIF::get_TransparencyMode},
        {table->put_transparency_red, table->get_transparency_red, &_MakeGIF::get_TransparencyRed},
        {table->put_transparency_green, table->get_transparency_green, &_MakeGIF::get_TransparencyGreen},
        {table->put_transparency_blue, table->get_transparency_blue, &_MakeGIF::get_TransparencyBlue},
        {table->put_transparency_x, table->get_transparency_x, &_MakeGIF::get_TransparencyX},
        {table->put_transparency_y, table->get_transparency_y, &_MakeGIF::get_TransparencyY},
    };
    // The values run 101 to 107, one per pair, so a getter that read a neighbour's field would
    // show a mismatch.
    std::int32_t value = 100;
    for (const auto& pair : pairs) {
        ++value;
        ASSERT_EQ(pair.put(self, value), S_OK);
        std::int32_t back = 0;
        ASSERT_EQ(pair.get(self, &back), S_OK);
        EXPECT_EQ(back, value);
        // The typed getter in the C++ interface must agree with the raw slot.
        EXPECT_EQ(number(pair.typed_get), value);
    }
    VARIANT_BOOL interlaced = 0;
    ASSERT_EQ(table->get_interlaced(self, &interlaced), S_OK);
    EXPECT_EQ(interlaced, VARIANT_FALSE);  // a new object starts at False
    ASSERT_EQ(table->put_interlaced(self, VARIANT_TRUE), S_OK);
    ASSERT_EQ(gif->get_Interlaced(&interlaced), S_OK);
    EXPECT_EQ(interlaced, VARIANT_TRUE);

    BSTR version = nullptr;
    ASSERT_EQ(table->get_version(self, &version), S_OK);
    // The length counts UTF-16 units: 5 for the version text.
    EXPECT_EQ(SysStringLen(version), 5u);
    EXPECT_EQ(utf8_from_bstr(version), "2.2.0");
    SysFreeString(version);
    // Before any MakeGIF call, every result property reads zero.
    for (I4Get get : {table->get_gif_width, table->get_gif_height, table->get_bmp_colors, table->get_singletons,
                      table->get_gif_colors}) {
        std::int32_t zero = -1;
        ASSERT_EQ(get(self, &zero), S_OK);
        EXPECT_EQ(zero, 0);
    }
    EXPECT_EQ(text(&_MakeGIF::get_ErrorDescription), "");

    // The method's slot: a handle no display knows fails with its number and text.
    std::int32_t dc = 0, image = 0, result = 0;
    SAFEARRAY* bytes = nullptr;
    // With handles of 0 the slot itself returns S_OK, and the failure is reported through result
    // and ErrorDescription.
    ASSERT_EQ(table->make_gif(self, &dc, &image, &bytes, &result), S_OK);
    EXPECT_EQ(result, -2147220503);
    BSTR description = nullptr;
    ASSERT_EQ(table->get_error_description(self, &description), S_OK);
    EXPECT_EQ(utf8_from_bstr(description), "GetDIBits Error - Obtaining Bitmap Specifications");
    SysFreeString(description);
    SafeArrayDestroy(bytes);
}

namespace {

// Looks up the DISPID of one name; a failed lookup is recorded against that name.
DISPID dispid_of(IDispatch* dispatch, const char16_t* name) {
    OLECHAR* names[] = {const_cast<OLECHAR*>(name)};
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << utf8_from_bstr(name);
    return id;
}

}  // namespace

TEST_F(Interface, DispatchReachesEveryMemberByName) {
    const char16_t* names[] = {u"TraceControl", u"Interlaced", u"TransparencyMode", u"TransparencyRed",
                               u"TransparencyGreen", u"TransparencyBlue", u"TransparencyX", u"TransparencyY",
                               u"Version", u"ErrorDescription", u"GIFwidth", u"GIFheight", u"BMPColors",
                               u"Singletons", u"GIFColors", u"MakeGIF"};
    std::set<DISPID> ids;
    for (const char16_t* name : names) ids.insert(dispid_of(gif, name));
    // Sixteen names giving sixteen distinct ids shows that no two members share one.
    EXPECT_EQ(ids.size(), std::size(names));
    EXPECT_EQ(dispid_of(gif, u"gifWIDTH"), dispid_of(gif, u"GIFwidth"));  // names ignore case
    OLECHAR* unknown[] = {const_cast<OLECHAR*>(u"Transparency")};
    DISPID id = 0;
    EXPECT_EQ(gif->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    // Put, then get through dispatch and through the table.
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 77;
    // A property put passes its single argument under the named id DISPID_PROPERTYPUT.
    DISPID put_id = DISPID_PROPERTYPUT;
    // The fields are the arguments, the named ids, the argument count 1 and the named count 1.
    DISPPARAMS put{&value, &put_id, 1, 1};
    ASSERT_EQ(gif->Invoke(dispid_of(gif, u"TransparencyBlue"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr,
                          nullptr, nullptr),
              S_OK);
    EXPECT_EQ(number(&_MakeGIF::get_TransparencyBlue), 77);
    // The same DISPPARAMS is reused, now carrying a VT_BOOL.
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_TRUE;
    ASSERT_EQ(gif->Invoke(dispid_of(gif, u"Interlaced"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr,
                          nullptr),
              S_OK);
    VARIANT_BOOL interlaced = 0;
    gif->get_Interlaced(&interlaced);
    EXPECT_EQ(interlaced, VARIANT_TRUE);
    // A read-only property cannot be set.
    EXPECT_EQ(gif->Invoke(dispid_of(gif, u"GIFwidth"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr,
                          nullptr),
              DISP_E_MEMBERNOTFOUND);

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(gif->Invoke(dispid_of(gif, u"Version"), IID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none,
                          &result, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(utf8_from_bstr(result.bstrVal), "2.2.0");
    VariantClear(&result);
    ASSERT_EQ(gif->Invoke(dispid_of(gif, u"TransparencyBlue"), IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                          nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 77);

    // The method with the wrong number of arguments, then with an unknown handle.
    EXPECT_EQ(gif->Invoke(dispid_of(gif, u"MakeGIF"), IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    std::int32_t dc = 0;
    SAFEARRAY* bytes = nullptr;
    // Dispatch arguments run last to first: args[2] is the first parameter (the DC by reference),
    // args[1] is the image handle, and args[0] is the byte array by reference.
    VARIANT args[3];
    for (auto& a : args) VariantInit(&a);
    args[2].vt = VT_I4 | VT_BYREF;
    args[2].plVal = &dc;
    args[1].vt = VT_I4;
    args[1].lVal = 0;
    args[0].vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    args[0].pparray = &bytes;
    DISPPARAMS call{args, nullptr, 3, 0};
    ASSERT_EQ(gif->Invoke(dispid_of(gif, u"MakeGIF"), IID_NULL, 0, DISPATCH_METHOD, &call, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    // Through dispatch the method gives the same failure number as through the raw slot.
    EXPECT_EQ(result.lVal, -2147220503);
    // Turning the array argument into VT_I4 causes a type mismatch, and puArgErr reports index 0,
    // its position in args.
    args[0].vt = VT_I4;
    UINT bad_arg = 99;
    EXPECT_EQ(gif->Invoke(dispid_of(gif, u"MakeGIF"), IID_NULL, 0, DISPATCH_METHOD, &call, &result, nullptr, &bad_arg),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bad_arg, 0u);
    // 99 is the DISPID of no member.
    EXPECT_EQ(gif->Invoke(99, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

TEST(ComTypes, GuidTextAndByteArrays) {
    EXPECT_EQ(com::guid_to_string(CLSID_MakeGIF), "{5C49CA06-1460-11D0-903F-444553540000}");
    GUID parsed{};
    // Parsing accepts lower-case hex digits.
    ASSERT_TRUE(com::guid_from_string("{5c49ca05-1460-11d0-903f-444553540000}", &parsed));
    EXPECT_EQ(parsed, IID__MakeGIF);
    // Each of these is rejected: empty text, missing braces, a non-hex digit, and a wrong
    // separator.
    for (const char* bad : {"", "5C49CA05-1460-11D0-903F-444553540000", "{5C49CA05-1460-11D0-903F-44455354000G}",
                            "{5C49CA05+1460-11D0-903F-444553540000}"})
        EXPECT_FALSE(com::guid_from_string(bad, &parsed)) << bad;

    // A vector of 4 bytes with lower bound 1, so the indices run from 1 to 4.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 1, 4);
    ASSERT_NE(array, nullptr);
    std::int32_t lower = 0, upper = 0;
    ASSERT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 4);
    static_cast<std::uint8_t*>(array->pvData)[0] = 9;
    // SAFEARRAYBOUND holds the element count first, then the lower bound: 6 elements from 1. Redim
    // keeps the first byte, and the added byte at offset 5 reads zero.
    const SAFEARRAYBOUND bigger{6, 1};
    ASSERT_EQ(SafeArrayRedim(array, &bigger), S_OK);
    EXPECT_EQ(static_cast<std::uint8_t*>(array->pvData)[0], 9);
    EXPECT_EQ(static_cast<std::uint8_t*>(array->pvData)[5], 0);
    SafeArrayGetUBound(array, 1, &upper);
    EXPECT_EQ(upper, 6);
    SafeArrayDestroy(array);

    BSTR text = bstr_from_utf8("Größe €");
    // Seven characters: ö, ß and € each take one UTF-16 unit but more than one byte in UTF-8.
    EXPECT_EQ(SysStringLen(text), 7u);
    EXPECT_EQ(utf8_from_bstr(text), "Größe €");
    SysFreeString(text);
}
