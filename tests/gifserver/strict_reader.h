// A strict reader of the one GIF shape the server writes. Beyond decoding, it checks what decoders let
// pass: the exact header fields, full 255-byte sub-blocks before the last, one terminator, the trailer as
// the last byte, the encoder's code widths (the end code at the width of the code before it) and zero
// padding bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace strict {

struct Code {
    std::uint32_t value;
    int width;
};

struct Gif {
    std::string error;  // empty when the file passed every check
    std::uint32_t width = 0, height = 0;
    int size_field = 0;
    bool interlaced = false;
    int min_code_size = 0;
    std::vector<std::uint8_t> table;             // 3 x entries bytes
    std::vector<std::uint8_t> sub_block_lengths;
    std::vector<Code> codes;                     // every code, clear and end codes included
    std::vector<std::uint8_t> indexes;           // in stored (output) order
};

Gif read(const std::vector<std::uint8_t>& file);

}  // namespace strict
