// A stand-in GIF server object for outcomes the real one cannot be driven to here: a chosen result number,
// an error raised by the call, a slow conversion, or chosen colour counts.
#pragma once

#include <functional>
#include <vector>

#include "makegif_interface.h"

// Implements _MakeGIF with public fields that a test sets beforehand and reads afterwards. MakeGIF
// counts the call and runs `during` first, so time or state can change while the call is in
// progress, then returns call_result unchanged if it is a failure code, leaving the outputs
// untouched; otherwise it stores result and, only when result is 0, returns a new one-dimensional
// VT_UI1 SAFEARRAY with lower bound 1 holding bytes. put_Interlaced and get_Interlaced share one
// field, get_BMPColors and get_Singletons report colors and singletons, AddRef and Release always
// return 1, and every other member returns E_NOTIMPL or E_NOINTERFACE.
class FakeMaker final : public _MakeGIF {
public:
    std::int32_t result = 0;           // the conversion's outcome
    HRESULT call_result = S_OK;        // a failure here is an error raised by the call
    std::int32_t colors = 0, singletons = 0;
    std::vector<std::uint8_t> bytes{'G', 'I', 'F', '8', '9', 'a'};
    std::function<void()> during;      // runs inside the call (time passing, say)
    int calls = 0;
    VARIANT_BOOL interlaced = VARIANT_TRUE;

    HRESULT MakeGIF(std::int32_t*, std::int32_t*, SAFEARRAY** out, std::int32_t* res) override {
        ++calls;
        if (during)
            during();
        if (FAILED(call_result))
            return call_result;
        *res = result;
        if (result == 0) {
            *out = SafeArrayCreateVector(VT_UI1, 1, ULONG(bytes.size()));
            std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>((*out)->pvData));
        }
        return S_OK;
    }
    HRESULT put_Interlaced(VARIANT_BOOL v) override { interlaced = v; return S_OK; }
    HRESULT get_BMPColors(std::int32_t* v) override { *v = colors; return S_OK; }
    HRESULT get_Singletons(std::int32_t* v) override { *v = singletons; return S_OK; }

    // The test owns the object: releasing it is a no-op.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, std::uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT get_TraceControl(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT put_TraceControl(std::int32_t) override { return E_NOTIMPL; }
    HRESULT get_Interlaced(VARIANT_BOOL* v) override { *v = interlaced; return S_OK; }
    HRESULT get_TransparencyMode(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT put_TransparencyMode(std::int32_t) override { return E_NOTIMPL; }
    HRESULT get_TransparencyRed(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT put_TransparencyRed(std::int32_t) override { return E_NOTIMPL; }
    HRESULT get_TransparencyGreen(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT put_TransparencyGreen(std::int32_t) override { return E_NOTIMPL; }
    HRESULT get_TransparencyBlue(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT put_TransparencyBlue(std::int32_t) override { return E_NOTIMPL; }
    HRESULT get_TransparencyX(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT put_TransparencyX(std::int32_t) override { return E_NOTIMPL; }
    HRESULT get_TransparencyY(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT put_TransparencyY(std::int32_t) override { return E_NOTIMPL; }
    HRESULT get_Version(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ErrorDescription(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_GIFwidth(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT get_GIFheight(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT get_GIFColors(std::int32_t*) override { return E_NOTIMPL; }
};
