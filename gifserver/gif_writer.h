// GIF89a writer: header, logical screen with a global colour table, one image, LZW data in sub-blocks,
// trailer; no extension blocks. Writes into a caller's buffer of fixed size and fails with error 9 on
// the first byte that does not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "status.h"

namespace tessora {

struct GifImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool interlaced = false;  // only sets the flag: the pixels already come in interlaced order
    const std::uint32_t* palette = nullptr;  // 0x00BBGGRR
    std::int32_t colours = 0;                // 0 to 256
    const std::uint16_t* numbers = nullptr;  // width x height colour numbers in output order
    const std::uint8_t* to_palette = nullptr;  // palette index per colour number; null: the same number
};

// The size field of the colour table: the table has 2^(size + 1) entries.
int colour_table_size_field(std::int32_t colours);
// The LZW minimum code size for that table (never below 2).
int min_code_size(std::int32_t colours);

struct WriteResult {
    Status status;
    std::size_t length = 0;  // bytes written (the whole file on success)
};

class Dictionary;

// Keeps its dictionary and its packed-data buffer from one picture to the next.
class GifWriter {
public:
    GifWriter();
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    WriteResult write(const GifImage& image, std::uint8_t* out, std::size_t capacity);

private:
    std::unique_ptr<Dictionary> dictionary_;
    std::vector<std::uint8_t> packed_;  // LZW bytes before their sub-block framing
};

// One picture with a writer of its own.
WriteResult write_gif(const GifImage& image, std::uint8_t* out, std::size_t capacity);

}  // namespace tessora
