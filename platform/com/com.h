// Component activation for in-process servers: identifiers, result numbers, the three base interfaces,
// the automation types a dual interface passes (BSTR, byte SAFEARRAY, VARIANT_BOOL, VARIANT) and
// CoCreateInstance over the per-user registry (registry.h).
//
// Interfaces are structs of pure virtual functions with no virtual destructor, so an object's first word
// points at a table of functions in declaration order: a client may call through that table directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// Result numbers.
constexpr HRESULT hresult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = hresult(0x80004002);
constexpr HRESULT E_POINTER = hresult(0x80004003);
constexpr HRESULT E_FAIL = hresult(0x80004005);
constexpr HRESULT E_UNEXPECTED = hresult(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = hresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = hresult(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = hresult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = hresult(0x80040154);
constexpr HRESULT SELFREG_E_CLASS = hresult(0x80040201);
constexpr HRESULT CO_E_DLLNOTFOUND = hresult(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = hresult(0x800401F9);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hresult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresult(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = hresult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = hresult(0x80020006);
constexpr HRESULT DISP_E_BADPARAMCOUNT = hresult(0x8002000E);
constexpr HRESULT DISP_E_NONAMEDARGS = hresult(0x80020007);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Activation contexts (only the in-process server exists here).
constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;

// ---- base interfaces ---------------------------------------------------------------------------------

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;  // objects end through Release
};

struct ITypeInfo;  // never handed out: the program binds through the function table
struct VARIANT;

struct DISPPARAMS {
    VARIANT* rgvarg;             // arguments in reverse order
    DISPID* rgdispidNamedArgs;   // DISPID_PROPERTYPUT for a property put
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO;  // no member raises through dispatch: failures come back as result numbers

constexpr std::uint16_t DISPATCH_METHOD = 0x1;
constexpr std::uint16_t DISPATCH_PROPERTYGET = 0x2;
constexpr std::uint16_t DISPATCH_PROPERTYPUT = 0x4;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_UNKNOWN = -1;

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, OLECHAR** names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, std::uint16_t flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excep, UINT* arg_err) = 0;

protected:
    ~IDispatch() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(int lock) = 0;

protected:
    ~IClassFactory() = default;
};

extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_IClassFactory;
extern const IID IID_NULL;

// ---- BSTR: UTF-16 text after a 32-bit byte length, ends in a 0 ---------------------------------------

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
// Conversions for our own code (texts of the server are ASCII; UTF-8 is kept anyway).
BSTR bstr_from_utf8(std::string_view text);
std::string utf8_from_bstr(const OLECHAR* text);

// ---- SAFEARRAY of bytes --------------------------------------------------------------------------------

struct SAFEARRAYBOUND {
    ULONG cElements;
    std::int32_t lLbound;
};

struct SAFEARRAY {
    std::uint16_t cDims;       // always 1 here
    std::uint16_t fFeatures;
    ULONG cbElements;          // 1: bytes
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

// A one-dimensional byte array of `count` zero bytes with the given lower bound, or nullptr.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, std::int32_t lower_bound, ULONG count);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// Sets the element count (new bytes are zero, the first bytes are kept).
HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* bound);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, std::int32_t* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, std::int32_t* bound);

// ---- VARIANT (the kinds the server's members pass) ------------------------------------------------------

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

struct VARIANT {
    VARTYPE vt;
    std::uint16_t reserved[3];
    union {
        std::int32_t lVal;
        std::int16_t iVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        SAFEARRAY* parray;
        std::int32_t* plVal;
        SAFEARRAY** pparray;
        VARIANT_BOOL* pboolVal;
        void* byref;
    };
};

void VariantInit(VARIANT* v);
// Frees what the variant owns (a BSTR or an array held by value) and makes it empty.
HRESULT VariantClear(VARIANT* v);

// ---- activation -----------------------------------------------------------------------------------------

// Looks the class up in the per-user registry, loads its library and asks it for the object:
// REGDB_E_CLASSNOTREG when the class is not registered, CO_E_DLLNOTFOUND when the library cannot be
// loaded, CO_E_ERRORINDLL when it lacks DllGetClassObject, CLASS_E_NOAGGREGATION for an outer object,
// else the server's own result (E_NOINTERFACE for an interface the class does not have).
// A class this process registered for itself (ensure_registered below) is loaded from that library instead.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID riid, void** object);

namespace com {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string guid_to_string(const GUID& guid);
// Parses that form (either case); false when it is not one.
bool guid_from_string(std::string_view text, GUID* guid);

// Loads the in-process server at `library` and calls its own DllRegisterServer (DllUnregisterServer when
// `unregister`), as an installer or the register tool does: CO_E_DLLNOTFOUND when the library cannot be
// loaded, CO_E_ERRORINDLL when it lacks the entry point, else the entry point's result. `why` tells a failure.
HRESULT self_register(const std::string& library, bool unregister, std::string* why);

struct Registration {
    HRESULT result = S_OK;  // S_OK: registered now; S_FALSE: it already was, nothing written; else the failure
    // Not registered, but CoCreateInstance in this process loads the class from the library all the same.
    bool in_process_only = false;
    std::string why;  // what failed, one line
};

// Makes the server at `library` the registered one for `clsid`, as an installer would: through its own
// DllRegisterServer, only when the registry has no entry for the class or names another file. When a server
// that loads cannot be registered (a registry that cannot be written), the class is registered for this
// process alone, ahead of the registry, until a later call registers it; a program can then still use the
// server in its own folder. That is the only way activation goes around the registry.
Registration ensure_registered(REFCLSID clsid, const std::string& library);

}  // namespace com
