// Result numbers and texts of the GIF server's steps.
#pragma once

#include <cstdint>

namespace tessora {

struct Status {
    std::int32_t number = 0;  // 0: success
    const char* text = "";
    bool ok() const { return number == 0; }
};

// 0x80040000 (interface-specific results) + 1001, 1002, 1014.
constexpr std::int32_t kErrBitmapSpecs = std::int32_t(0x800403E9u);
constexpr std::int32_t kErrBitmapData = std::int32_t(0x800403EAu);
constexpr std::int32_t kErrTooComplicated = std::int32_t(0x800403F6u);
// Run-time error numbers of the platform the server was written for, with their standard texts.
constexpr std::int32_t kErrOverflow = 6;
constexpr std::int32_t kErrSubscript = 9;
constexpr std::int32_t kErrOutOfMemory = 7;

constexpr Status kOk{};
constexpr Status kStatusBitmapSpecs{kErrBitmapSpecs, "GetDIBits Error - Obtaining Bitmap Specifications"};
constexpr Status kStatusBitmapData{kErrBitmapData, "GetDIBits Error - Obtaining Bitmap Data"};
constexpr Status kStatusTooComplicated{kErrTooComplicated, "Color Compression Failure - Picture too complicated"};
constexpr Status kStatusOverflow{kErrOverflow, "Overflow"};
constexpr Status kStatusSubscript{kErrSubscript, "Subscript out of range"};
constexpr Status kStatusOutOfMemory{kErrOutOfMemory, "Out of memory"};

}  // namespace tessora
