// The MakeGIF object: properties, the conversion method and dispatch by name.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "colour_table.h"
#include "gif_writer.h"
#include "makegif_interface.h"
#include "status.h"

namespace tessora {

// Objects alive in this process (DllCanUnloadNow).
extern std::atomic<long> g_live_objects;

// The destructor is private and the class final, so objects are made with new and destroyed only
// through Release.
class MakeGIFObject final : public _MakeGIF {
public:
    // Raises g_live_objects; the new object already holds one reference, which its creator must
    // release.
    MakeGIFObject();
    MakeGIFObject(const MakeGIFObject&) = delete;
    MakeGIFObject& operator=(const MakeGIFObject&) = delete;

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    // Deletes the object when the count drops to zero.
    ULONG Release() override;

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID riid, OLECHAR** names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* arg_err) override;

    // _MakeGIF
    HRESULT get_TraceControl(std::int32_t* value) override;
    HRESULT put_TraceControl(std::int32_t value) override;
    HRESULT get_Interlaced(VARIANT_BOOL* value) override;
    HRESULT put_Interlaced(VARIANT_BOOL value) override;
    HRESULT get_TransparencyMode(std::int32_t* value) override;
    HRESULT put_TransparencyMode(std::int32_t value) override;
    HRESULT get_TransparencyRed(std::int32_t* value) override;
    HRESULT put_TransparencyRed(std::int32_t value) override;
    HRESULT get_TransparencyGreen(std::int32_t* value) override;
    HRESULT put_TransparencyGreen(std::int32_t value) override;
    HRESULT get_TransparencyBlue(std::int32_t* value) override;
    HRESULT put_TransparencyBlue(std::int32_t value) override;
    HRESULT get_TransparencyX(std::int32_t* value) override;
    HRESULT put_TransparencyX(std::int32_t value) override;
    HRESULT get_TransparencyY(std::int32_t* value) override;
    HRESULT put_TransparencyY(std::int32_t value) override;
    HRESULT get_Version(BSTR* value) override;
    HRESULT get_ErrorDescription(BSTR* value) override;
    HRESULT get_GIFwidth(std::int32_t* value) override;
    HRESULT get_GIFheight(std::int32_t* value) override;
    HRESULT get_BMPColors(std::int32_t* value) override;
    HRESULT get_Singletons(std::int32_t* value) override;
    HRESULT get_GIFColors(std::int32_t* value) override;
    HRESULT MakeGIF(std::int32_t* hDC, std::int32_t* hImage, SAFEARRAY** GIFbfr, std::int32_t* result) override;

private:
    // Private so that only Release, after the last reference is gone, can destroy the object;
    // deleting it from outside does not compile.
    ~MakeGIFObject();
    // convert sets the output properties, then calls write; both report through Status, and only
    // MakeGIF produces an HRESULT.
    Status convert(std::uint32_t dc, std::uint32_t bitmap, SAFEARRAY** bytes);
    Status write(SAFEARRAY** bytes);

    // Starts at 1 for the creator's reference; being atomic, it keeps an exact count when several
    // threads call AddRef and Release.
    std::atomic<ULONG> references_{1};

    // The fields carry the interface's property names. convert and write never read TraceControl
    // or the Transparency fields.
    std::int32_t TraceControl = 0;
    // Both input and output: convert clears it for pictures under 8 pixels on a side, or when the
    // colour step turns interlacing off.
    VARIANT_BOOL Interlaced = VARIANT_FALSE;
    std::int32_t TransparencyMode = 0;
    std::int32_t TransparencyRed = 0;
    std::int32_t TransparencyGreen = 0;
    std::int32_t TransparencyBlue = 0;
    std::int32_t TransparencyX = 0;
    std::int32_t TransparencyY = 0;
    // Text of the most recent failed MakeGIF call; a success does not clear it.
    std::string error_text_;
    // Set by convert from the bitmap; GIFColors changes only after a successful colour step.
    std::int32_t GIFwidth = 0;
    std::int32_t GIFheight = 0;
    std::int32_t BMPColors = 0;
    std::int32_t Singletons = 0;
    std::int32_t GIFColors = 0;

    // Owns the palette and colour numbers that writer_ reads during write.
    ColourTable colours_;
    GifWriter writer_;
    // Working memory kept from one picture to the next (frames come at one size), unless it is large.
    std::unique_ptr<std::uint32_t[]> pixels_;
    // The capacities count elements, not bytes; trim compares them with kKeptPixels.
    std::size_t pixels_capacity_ = 0;
    std::unique_ptr<std::uint8_t[]> file_;
    std::size_t file_capacity_ = 0;
};

// The server's version: 2.2.0.
inline constexpr const char* kVersionText = "2.2.0";

}  // namespace tessora
