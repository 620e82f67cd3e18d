// A deliberately literal second implementation of the conversion rules, used as an oracle for small
// pictures: probing colour hash, Shell sort, merge passes that really loop over thresholds, and an LZW
// dictionary of hashed chains that compares whole strings. Slow, and meant to be.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

struct Result {
    std::int32_t number = 0;  // 0 or the error number
    std::int32_t bmp_colors = 0;
    std::int32_t singletons = 0;
    std::int32_t gif_colors = 0;
    bool interlaced = false;          // after the small-picture rules
    std::vector<std::uint32_t> palette;  // 0x00BBGGRR, gif_colors entries
    std::vector<std::uint8_t> indexes;   // palette index per pixel, output order
    std::vector<std::uint8_t> file;      // the GIF on success
};

// pixels: w x h top-down 0x00RRGGBB; `interlaced` as the caller asks (the width rule included).
Result convert(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height, bool interlaced);

}  // namespace reference
