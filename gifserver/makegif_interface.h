// The GIF server's class MakeGIF and its dual interface _MakeGIF, as a client calls it: through the
// function table in the declared order (after IUnknown and IDispatch), or by name through Invoke.
//
//   _MakeGIF* gif = nullptr;
//   CoCreateInstance(CLSID_MakeGIF, nullptr, CLSCTX_INPROC_SERVER, IID__MakeGIF, (void**)&gif);
//   gif->put_Interlaced(VARIANT_FALSE);
//   SAFEARRAY* bytes = nullptr;           // empty; the server sizes it to the file, lower bound 1
//   std::int32_t result = 0;
//   gif->MakeGIF(&dc, &bitmap, &bytes, &result);
//   // result 0: bytes holds the GIF; else get_ErrorDescription gives the text
#pragma once

#include <cstdint>

#include "com.h"

// Type library "Rastrelserver".
inline constexpr GUID LIBID_Rastrelserver = {0x5C49CA07, 0x1460, 0x11D0, {0x90, 0x3F, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr CLSID CLSID_MakeGIF = {0x5C49CA06, 0x1460, 0x11D0, {0x90, 0x3F, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr IID IID__MakeGIF = {0x5C49CA05, 0x1460, 0x11D0, {0x90, 0x3F, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

struct _MakeGIF : IDispatch {
    virtual HRESULT get_TraceControl(std::int32_t* value) = 0;
    virtual HRESULT put_TraceControl(std::int32_t value) = 0;
    virtual HRESULT get_Interlaced(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Interlaced(VARIANT_BOOL value) = 0;
    virtual HRESULT get_TransparencyMode(std::int32_t* value) = 0;
    virtual HRESULT put_TransparencyMode(std::int32_t value) = 0;
    virtual HRESULT get_TransparencyRed(std::int32_t* value) = 0;
    virtual HRESULT put_TransparencyRed(std::int32_t value) = 0;
    virtual HRESULT get_TransparencyGreen(std::int32_t* value) = 0;
    virtual HRESULT put_TransparencyGreen(std::int32_t value) = 0;
    virtual HRESULT get_TransparencyBlue(std::int32_t* value) = 0;
    virtual HRESULT put_TransparencyBlue(std::int32_t value) = 0;
    virtual HRESULT get_TransparencyX(std::int32_t* value) = 0;
    virtual HRESULT put_TransparencyX(std::int32_t value) = 0;
    virtual HRESULT get_TransparencyY(std::int32_t* value) = 0;
    virtual HRESULT put_TransparencyY(std::int32_t value) = 0;
    // New strings: the caller frees them with SysFreeString.
    virtual HRESULT get_Version(BSTR* value) = 0;
    virtual HRESULT get_ErrorDescription(BSTR* value) = 0;
    virtual HRESULT get_GIFwidth(std::int32_t* value) = 0;
    virtual HRESULT get_GIFheight(std::int32_t* value) = 0;
    virtual HRESULT get_BMPColors(std::int32_t* value) = 0;
    virtual HRESULT get_Singletons(std::int32_t* value) = 0;
    virtual HRESULT get_GIFColors(std::int32_t* value) = 0;
    // hDC and hImage are display-layer handles. *GIFbfr may be null or an old array (it is replaced).
    // The conversion's outcome is *result (0 or an error number); the return value is S_OK unless a
    // pointer argument is null (E_POINTER).
    virtual HRESULT MakeGIF(std::int32_t* hDC, std::int32_t* hImage, SAFEARRAY** GIFbfr, std::int32_t* result) = 0;

protected:
    ~_MakeGIF() = default;
};
