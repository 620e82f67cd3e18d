// Helpers shared by the GIF server tests: the core run on a plain buffer, and giflib as the
// independent decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "colour_table.h"
#include "gif_writer.h"

namespace support {

struct Encoded {
    tessora::Status status;
    std::int32_t bmp_colors = 0, singletons = 0, gif_colors = 0;
    bool interlaced = false;
    std::vector<std::uint8_t> file;  // on success
};

// The colour step and the writer into a buffer of w x h + 64 bytes, as the server runs them.
Encoded encode(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height,
               bool interlaced = false);

// The writer alone over given palette indexes.
// `writer` may be one kept from earlier pictures, as the server keeps it.
tessora::WriteResult write_indexes(const std::vector<std::uint8_t>& indexes, std::uint32_t width, std::uint32_t height,
                                   std::int32_t colours, std::vector<std::uint8_t>& file, bool interlaced = false,
                                   tessora::GifWriter* writer = nullptr);

struct Decoded {
    std::string error;  // empty on success
    int width = 0, height = 0;
    int colour_count = 0;       // entries of the global table
    int image_count = 0;
    int extension_blocks = 0;
    bool interlaced = false;
    bool has_local_table = false;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB per pixel, rows top-down (de-interlaced)
};

Decoded decode_with_giflib(const std::vector<std::uint8_t>& file);

}  // namespace support
