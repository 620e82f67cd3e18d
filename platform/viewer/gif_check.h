// Walks a GIF file's block structure without decoding pixels, so a file that is cut short is refused even
// where a decoder would show the part it got.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace viewer {

enum class GifCheck {
    Complete,    // header, at least one image, every block whole, trailer 0x3B
    NotGif,      // no GIF87a/GIF89a signature
    CutShort,    // the data ends inside a block or before the trailer
    Malformed,   // an unknown block, or no image before the trailer
};

GifCheck check_gif(const std::uint8_t* data, std::size_t size);

// A readable text for a result other than Complete.
std::string describe(GifCheck result);

}  // namespace viewer
