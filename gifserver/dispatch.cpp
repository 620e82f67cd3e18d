// Late binding of _MakeGIF: member names to dispatch identifiers and Invoke onto the function table.
#include <cstring>

#include "makegif.h"

namespace tessora {

namespace {

// Kind decides how Invoke treats a row. Int members go through get_int and put_int, and Bool
// through get_Interlaced and put_Interlaced. Text members go through get_text, and Method goes to
// MakeGIF.
enum class Kind { Int, Bool, Text, Method };

// A null put_int makes an Int member read-only, because Invoke then answers a property put with
// DISP_E_MEMBERNOTFOUND.
struct Member {
    const char* name;
    Kind kind;
    HRESULT (_MakeGIF::*get_int)(std::int32_t*);
    HRESULT (_MakeGIF::*put_int)(std::int32_t);
    HRESULT (_MakeGIF::*get_text)(BSTR*);
};

// The dispatch identifier of a member is its position in this table plus 1.
const Member kMembers[] = {
    {"TraceControl", Kind::Int, &_MakeGIF::get_TraceControl, &_MakeGIF::put_TraceControl, nullptr},
    {"Interlaced", Kind::Bool, nullptr, nullptr, nullptr},
    {"TransparencyMode", Kind::Int, &_MakeGIF::get_TransparencyMode, &_MakeGIF::put_TransparencyMode, nullptr},
    {"TransparencyRed", Kind::Int, &_MakeGIF::get_TransparencyRed, &_MakeGIF::put_TransparencyRed, nullptr},
    {"TransparencyGreen", Kind::Int, &_MakeGIF::get_TransparencyGreen, &_MakeGIF::put_TransparencyGreen, nullptr},
    {"TransparencyBlue", Kind::Int, &_MakeGIF::get_TransparencyBlue, &_MakeGIF::put_TransparencyBlue, nullptr},
    {"TransparencyX", Kind::Int, &_MakeGIF::get_TransparencyX, &_MakeGIF::put_TransparencyX, nullptr},
    {"TransparencyY", Kind::Int, &_MakeGIF::get_TransparencyY, &_MakeGIF::put_TransparencyY, nullptr},
    {"Version", Kind::Text, nullptr, nullptr, &_MakeGIF::get_Version},
    {"ErrorDescription", Kind::Text, nullptr, nullptr, &_MakeGIF::get_ErrorDescription},
    {"GIFwidth", Kind::Int, &_MakeGIF::get_GIFwidth, nullptr, nullptr},
    {"GIFheight", Kind::Int, &_MakeGIF::get_GIFheight, nullptr, nullptr},
    {"BMPColors", Kind::Int, &_MakeGIF::get_BMPColors, nullptr, nullptr},
    {"Singletons", Kind::Int, &_MakeGIF::get_Singletons, nullptr, nullptr},
    {"GIFColors", Kind::Int, &_MakeGIF::get_GIFColors, nullptr, nullptr},
    {"MakeGIF", Kind::Method, nullptr, nullptr, nullptr},
};
// Invoke accepts identifiers from 1 to kMemberCount (16 here) and reads kMembers[id - 1].
constexpr DISPID kMemberCount = DISPID(sizeof kMembers / sizeof kMembers[0]);

// Names compare without regard to ASCII case, as automation names do.
bool same_name(const OLECHAR* wide, const char* name) {
    // Only ASCII letters are folded, so any other character must match exactly. For example,
    // "gifwidth" and "GIFWIDTH" both find GIFwidth.
    auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (; *wide && *name; ++wide, ++name)
        if (lower(*wide) != lower(static_cast<unsigned char>(*name)))
            return false;
    // Both strings must end together, so a prefix such as "GIF" matches no member.
    return *wide == 0 && *name == 0;
}

// An argument as a 32-bit number, by value or by reference.
bool to_int(const VARIANT& v, std::int32_t* out) {
    switch (v.vt) {
    case VT_I4: *out = v.lVal; return true;
    case VT_I2: *out = v.iVal; return true;
    // VARIANT_TRUE is -1, so a true boolean argument arrives here as -1.
    case VT_BOOL: *out = v.boolVal; return true;
    // A null reference makes the argument fail rather than count as 0, although out is still set
    // to 0.
    case VT_I4 | VT_BYREF: *out = v.plVal ? *v.plVal : 0; return v.plVal != nullptr;
    case VT_BOOL | VT_BYREF: *out = v.pboolVal ? *v.pboolVal : 0; return v.pboolVal != nullptr;
    default: return false;
    }
}

}  // namespace

HRESULT MakeGIFObject::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT MakeGIFObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT MakeGIFObject::GetIDsOfNames(REFIID riid, OLECHAR** names, UINT count, LCID, DISPID* ids) {
    if (!(riid == IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    // The first name is the member; members have no named parameters.
    HRESULT hr = S_OK;
    // ids[0] stays DISPID_UNKNOWN when no row matches. The table names differ even ignoring case,
    // so at most one row can match.
    ids[0] = DISPID_UNKNOWN;
    for (DISPID i = 0; i < kMemberCount; ++i)
        if (names[0] && same_name(names[0], kMembers[i].name))
            ids[0] = i + 1;
    if (ids[0] == DISPID_UNKNOWN)
        hr = DISP_E_UNKNOWNNAME;
    // Every name after the first is a named parameter, which no member takes. Each one gets
    // DISPID_UNKNOWN, and the call reports DISP_E_UNKNOWNNAME even when the member itself was
    // found.
    for (UINT k = 1; k < count; ++k) {
        ids[k] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT MakeGIFObject::Invoke(DISPID id, REFIID riid, LCID, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO*, UINT* arg_err) {
    if (!(riid == IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (id < 1 || id > kMemberCount)
        return DISP_E_MEMBERNOTFOUND;
    if (!params)
        return E_INVALIDARG;
    const Member& member = kMembers[id - 1];
    _MakeGIF* self = this;

    if (member.kind == Kind::Method) {
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        if (params->cNamedArgs != 0)
            return DISP_E_NONAMEDARGS;
        if (params->cArgs != 3)
            return DISP_E_BADPARAMCOUNT;
        // Arguments arrive last first: GIFbfr, hImage, hDC.
        VARIANT* args = params->rgvarg;
        std::int32_t dc = 0, image = 0;
        // arg_err counts positions in rgvarg, so the first argument, hDC, is reported as 2.
        if (!to_int(args[2], &dc)) {
            if (arg_err) *arg_err = 2;
            return DISP_E_TYPEMISMATCH;
        }
        if (!to_int(args[1], &image)) {
            if (arg_err) *arg_err = 1;
            return DISP_E_TYPEMISMATCH;
        }
        // The buffer must be a byte array passed by reference. MakeGIF receives the caller's own
        // SAFEARRAY pointer slot through pparray.
        if (args[0].vt != (VT_ARRAY | VT_UI1 | VT_BYREF) || !args[0].pparray) {
            if (arg_err) *arg_err = 0;
            return DISP_E_TYPEMISMATCH;
        }
        std::int32_t code = 0;
        // MakeGIF's return code reaches result only when the call succeeds and the caller asked
        // for a result.
        const HRESULT hr = self->MakeGIF(&dc, &image, args[0].pparray, &code);
        if (SUCCEEDED(hr) && result) {
            VariantClear(result);
            result->vt = VT_I4;
            result->lVal = code;
        }
        return hr;
    }

    // A put is tested before a get, so flags that carry both are handled as a put.
    if (flags & DISPATCH_PROPERTYPUT) {
        if (params->cArgs != 1)
            return DISP_E_BADPARAMCOUNT;
        std::int32_t value = 0;
        if (!to_int(params->rgvarg[0], &value)) {
            if (arg_err) *arg_err = 0;
            return DISP_E_TYPEMISMATCH;
        }
        // Any non-zero value turns interlacing on; for example, 1 and -1 both become VARIANT_TRUE.
        if (member.kind == Kind::Bool)
            return self->put_Interlaced(value ? VARIANT_TRUE : VARIANT_FALSE);
        if (member.kind == Kind::Int && member.put_int)
            return (self->*member.put_int)(value);
        return DISP_E_MEMBERNOTFOUND;  // read-only
    }

    if (!(flags & DISPATCH_PROPERTYGET))
        return DISP_E_MEMBERNOTFOUND;
    if (params->cArgs != 0)
        return DISP_E_BADPARAMCOUNT;
    if (!result)
        return E_POINTER;
    // Clearing first releases whatever result held before, such as an earlier string, before its
    // type is overwritten.
    VariantClear(result);
    HRESULT hr;
    switch (member.kind) {
    case Kind::Int:
        result->vt = VT_I4;
        hr = (self->*member.get_int)(&result->lVal);
        break;
    case Kind::Bool:
        result->vt = VT_BOOL;
        hr = self->get_Interlaced(&result->boolVal);
        break;
    // Only Text rows reach this case, because Method rows returned earlier, and every Text row has
    // get_text set.
    default:
        result->vt = VT_BSTR;
        hr = (self->*member.get_text)(&result->bstrVal);
        break;
    }
    // On failure the result goes back to VT_EMPTY, so it never carries a type tag without a valid
    // value.
    if (FAILED(hr))
        VariantInit(result);
    return hr;
}

}  // namespace tessora
