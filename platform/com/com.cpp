/*
 * Implements the COM runtime pieces that in-process servers need on a POSIX system: BSTR and byte
 * SAFEARRAY allocation, VARIANT clearing, GUID text and activation. A BSTR is one malloc block
 * holding a 32-bit byte count followed by UTF-16 text; the returned pointer points at the text, so
 * freeing and measuring step back one word. Activation looks the class up first in a process-local
 * map filled by ensure_registered, then under the per-user registry key, dlopens that library and
 * gets a class factory from DllGetClassObject. Libraries opened here are never closed.
 */
#include "com.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>

#include "registry.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// ---- BSTR -------------------------------------------------------------------------------------------------

namespace {

// The length prefix sits just before the text; the block is allocated as 32-bit words so that the
// prefix and the text stay aligned.
std::uint32_t* bstr_block(BSTR text) { return reinterpret_cast<std::uint32_t*>(text) - 1; }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // One prefix word plus the characters and a terminator; for length 3 that is 4 + 4 × 2 = 12
    // bytes.
    const std::size_t bytes = sizeof(std::uint32_t) + (std::size_t(length) + 1) * sizeof(OLECHAR);
    auto* block = static_cast<std::uint32_t*>(std::malloc(bytes));
    if (!block)
        return nullptr;
    // The prefix counts bytes, not characters; SysStringLen divides by sizeof(OLECHAR) to get back
    // to characters.
    block[0] = length * sizeof(OLECHAR);
    auto* chars = reinterpret_cast<OLECHAR*>(block + 1);
    // A null text yields `length` zero characters, still terminated.
    if (text)
        std::memcpy(chars, text, length * sizeof(OLECHAR));
    else
        std::memset(chars, 0, length * sizeof(OLECHAR));
    // The terminator is always written but is not counted in the prefix.
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    UINT length = 0;
    // Counts characters up to the first 0.
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(bstr_block(text));
}

// A null BSTR has length 0.
UINT SysStringLen(BSTR text) { return text ? bstr_block(text)[0] / sizeof(OLECHAR) : 0; }

BSTR bstr_from_utf8(std::string_view text) {
    std::u16string wide;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        int extra;
        // UTF-8 lead byte: below 0x80 is one byte, 110xxxxx starts two bytes, 1110xxxx starts
        // three, and anything else is taken as a four-byte lead with three payload bits.
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; extra = 1; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; extra = 2; }
        else { cp = c & 0x07; extra = 3; }
        ++i;
        // Each continuation byte adds six bits; the loop stops at the end of the text, so a
        // cut-off sequence keeps the bits read so far.
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        // Code points above the 16-bit range become a surrogate pair: U+1F600 minus 0x10000 is
        // 0xF600, giving 0xD800 + 0x3D = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            wide += char16_t(0xD800 + (cp >> 10));
            wide += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            wide += char16_t(cp);
        }
    }
    return SysAllocStringLen(wide.data(), UINT(wide.size()));
}

std::string utf8_from_bstr(const OLECHAR* text) {
    std::string out;
    if (!text)
        return out;
    // Stops at the first 0 rather than at SysStringLen, so any 0-terminated UTF-16 text is
    // accepted.
    for (std::size_t i = 0; text[i]; ++i) {
        char32_t cp = text[i];
        // A high surrogate joins the following low one into one code point; reading text[i + 1]
        // reaches at most the terminator. A lone surrogate is written as a three-byte sequence of
        // its own value.
        if (cp >= 0xD800 && cp < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // Emits one to four bytes, chosen by the code point's range.
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// ---- SAFEARRAY of bytes --------------------------------------------------------------------------------------

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, std::int32_t lower_bound, ULONG count) {
    // Only byte arrays are supported; any other element type gives nullptr.
    if (vt != VT_UI1)
        return nullptr;
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!array)
        return nullptr;
    array->cDims = 1;
    array->cbElements = 1;
    array->rgsabound[0] = {count, lower_bound};
    // With a count of 0, pvData stays null from the calloc of the header.
    if (count > 0) {
        array->pvData = std::calloc(count, 1);
        if (!array->pvData) {
            std::free(array);
            return nullptr;
        }
    }
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array)
        return S_OK;
    // Freeing a null pvData, left by an empty array, does nothing.
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    const ULONG old_count = array->rgsabound[0].cElements;
    const ULONG new_count = bound->cElements;
    // A new count of 0 frees the data and leaves pvData null, matching a freshly created empty
    // array.
    if (new_count == 0) {
        std::free(array->pvData);
        array->pvData = nullptr;
    } else {
        void* data = std::realloc(array->pvData, new_count);
        // If realloc fails, the array keeps its old data and bound.
        if (!data)
            return E_OUTOFMEMORY;
        // Only the added tail is zeroed: going from 4 to 10 elements clears bytes 4 through 9.
        if (new_count > old_count)
            std::memset(static_cast<unsigned char*>(data) + old_count, 0, new_count - old_count);
        array->pvData = data;
    }
    // Copies the whole bound, so the lower bound changes as well.
    array->rgsabound[0] = *bound;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, std::int32_t* bound) {
    if (!array || !bound || dim != 1)
        return E_INVALIDARG;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, std::int32_t* bound) {
    if (!array || !bound || dim != 1)
        return E_INVALIDARG;
    *bound = array->rgsabound[0].lLbound + std::int32_t(array->rgsabound[0].cElements) - 1;
    return S_OK;
}

// ---- VARIANT ------------------------------------------------------------------------------------------------

void VariantInit(VARIANT* v) {
    std::memset(v, 0, sizeof(VARIANT));
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v)
        return E_INVALIDARG;
    // Frees only what the variant owns by value; the by-reference kinds point at storage owned
    // elsewhere.
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    else if (v->vt == (VT_ARRAY | VT_UI1))
        SafeArrayDestroy(v->parray);
    // Resets to empty, so clearing the same variant again frees nothing twice.
    VariantInit(v);
    return S_OK;
}

// ---- GUID text ----------------------------------------------------------------------------------------------

namespace com {

std::string guid_to_string(const GUID& g) {
    char text[40];
    // Data1 as 8 hex digits, Data2 and Data3 as 4, then the first two bytes of Data4, a dash and
    // its last six, all in upper case; the 38 characters and the terminator fit in 40.
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return text;
}

bool guid_from_string(std::string_view text, GUID* guid) {
    // Positions of the 32 hex digits inside "{8-4-4-4-12}".
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    std::uint8_t bytes[16];
    // Reads 16 bytes as pairs of hex digits from just after the brace, skipping a dash whenever
    // one sits where the next pair would begin.
    std::size_t pos = 1;
    for (auto& byte : bytes) {
        if (text[pos] == '-')
            ++pos;
        int value = 0;
        for (int k = 0; k < 2; ++k, ++pos) {
            const char c = text[pos];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return false;
            value = value * 16 + digit;
        }
        byte = std::uint8_t(value);
    }
    // The text writes Data1 to Data3 most significant byte first, so the bytes are reassembled in
    // that order; Data4 is copied in text order.
    guid->Data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    guid->Data2 = std::uint16_t(bytes[4] << 8 | bytes[5]);
    guid->Data3 = std::uint16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(guid->Data4, bytes + 8, 8);
    return true;
}

}  // namespace com

// ---- activation -----------------------------------------------------------------------------------------------

namespace {

// The registry key that names the library of an in-process server for the class.
std::string server_key(REFCLSID clsid) { return "CLSID\\" + com::guid_to_string(clsid) + "\\InprocServer32"; }

// Classes registered for this process alone (see ensure_registered), by class identifier text.
std::mutex g_in_process_mutex;
// Maps class identifier text to an absolute library path; consulted before the registry.
std::map<std::string, std::string> g_in_process;

// A null library removes the class's entry, so the registry applies again.
void set_in_process(REFCLSID clsid, const std::string* library) {
    const std::lock_guard lock(g_in_process_mutex);
    if (library)
        g_in_process[com::guid_to_string(clsid)] = *library;
    else
        g_in_process.erase(com::guid_to_string(clsid));
}

std::optional<std::string> server_library(REFCLSID clsid) {
    {
        const std::lock_guard lock(g_in_process_mutex);
        // The lock covers only the map lookup; the registry read happens after it is released.
        if (auto it = g_in_process.find(com::guid_to_string(clsid)); it != g_in_process.end())
            return it->second;
    }
    return com::registry_get(server_key(clsid));
}

std::string hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

}  // namespace

namespace com {

HRESULT self_register(const std::string& library, bool unregister, std::string* why) {
    // Kept loaded, as after CoCreateInstance: the program creates its objects from it next.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlerror may return null, so a fallback text is used instead.
    if (!handle) {
        const char* error = ::dlerror();
        *why = "cannot load " + library + ": " + (error ? error : "unknown error");
        return CO_E_DLLNOTFOUND;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    using Entry = HRESULT (*)();
    // The entry point is looked up by name and called with no arguments.
    auto function = reinterpret_cast<Entry>(::dlsym(handle, entry));
    if (!function) {
        *why = library + " has no " + entry;
        return CO_E_ERRORINDLL;
    }
    const HRESULT hr = function();
    if (FAILED(hr))
        *why = std::string(entry) + " failed with " + hex(hr) + " (registry " + registry_file() + ")";
    return hr;
}

Registration ensure_registered(REFCLSID clsid, const std::string& library) {
    Registration outcome;
    std::error_code ec;
    const auto entry = registry_get(server_key(clsid));
    // Compares files on disk, not path text; if either cannot be checked, ec is set, the result is
    // false and the server is registered again.
    if (entry && std::filesystem::equivalent(*entry, library, ec)) {
        // Drops any process-local entry, so activation follows the registry.
        set_in_process(clsid, nullptr);
        outcome.result = S_FALSE;
        return outcome;
    }
    outcome.result = self_register(library, false, &outcome.why);
    if (SUCCEEDED(outcome.result)) {
        set_in_process(clsid, nullptr);
        outcome.result = S_OK;
        return outcome;
    }
    // A library that does not load, or is no server, is of no use around the registry either.
    if (outcome.result != CO_E_DLLNOTFOUND && outcome.result != CO_E_ERRORINDLL) {
        char resolved[PATH_MAX];
        // Stores an absolute path so that later dlopen calls do not depend on the working
        // directory; if realpath fails, the given path is kept.
        const std::string path = ::realpath(library.c_str(), resolved) ? resolved : library;
        set_in_process(clsid, &path);
        // The result stays a failure, with `why` filled in, even though the class can now be
        // created in this process.
        outcome.in_process_only = true;
    }
    return outcome;
}

}  // namespace com

// The context argument is ignored; only in-process servers are handled.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t /*context*/, REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    const auto path = server_library(clsid);
    // An empty registered path counts as not registered.
    if (!path || path->empty())
        return REGDB_E_CLASSNOTREG;
    // The library stays loaded for the rest of the process, as an in-process server does: its objects'
    // function tables live in it.
    void* library = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return CO_E_DLLNOTFOUND;
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    auto get_class_object = reinterpret_cast<GetClassObject>(::dlsym(library, "DllGetClassObject"));
    if (!get_class_object)
        return CO_E_ERRORINDLL;
    IClassFactory* factory = nullptr;
    HRESULT hr = get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    if (!factory)
        return E_UNEXPECTED;
    hr = factory->CreateInstance(nullptr, riid, object);
    // The factory reference taken here is released whether or not CreateInstance succeeded.
    factory->Release();
    return hr;
}
