// The colour step: numbers the distinct colours of a picture in the order the GIF stores its pixels,
// counts them, and when there are more than 256 merges rare neighbours (in colour-value order) until
// exactly 256 remain. Works on a plain buffer of 32-bit pixels (blue bits 0-7, green 8-15, red 16-23).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "status.h"

namespace tessora {

constexpr int kMaxGifColors = 256;
// Colour numbers are 16-bit signed: the 32769th distinct colour overflows.
constexpr std::uint32_t kMaxColourNumbers = 32768;
// Neighbours in colour-value order merge when their values differ by at most this much.
constexpr std::int32_t kMergeDistance = 32;
// Rarity threshold of the merge passes: 50, 60 ... 990; a pass that would use 1000 is not run.
constexpr std::uint32_t kFirstThreshold = 50;
constexpr std::uint32_t kThresholdStep = 10;
constexpr std::uint32_t kThresholdLimit = 1000;

// Rows of a picture in the order the GIF stores them: top to bottom, or the four interlace passes.
std::vector<std::uint32_t> visiting_order(std::uint32_t height, bool interlaced);

// Rounds up a channel whose low hex digit is F below 0xF0 (0x3F -> 0x40), each channel alone.
std::uint32_t adjust_pixel(std::uint32_t rgb);

class ColourTable {
public:
    ColourTable();

    // Runs the step over w x h top-down pixels. `interlaced` is cleared for pictures lower than 9 rows.
    // On success numbers() holds the colour number of every pixel in output order and to_palette()
    // turns a colour number into its palette index.
    Status build(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height, bool& interlaced);

    std::int32_t bmp_colors() const { return bmp_colors_; }
    std::int32_t singletons() const { return singletons_; }
    std::int32_t gif_colors() const { return gif_colors_; }
    // Palette colours as 0x00BBGGRR.
    const std::array<std::uint32_t, kMaxGifColors>& palette() const { return palette_; }
    const std::uint16_t* numbers() const { return numbers_.get(); }
    // Null when no reduction happened: colour numbers are then the palette indexes.
    const std::uint8_t* to_palette() const { return gif_colors_ < bmp_colors_ ? to_palette_.data() : nullptr; }
    // Gives back the per-pixel memory when it is large; a small one is kept for the next picture.
    void release_numbers();

private:
    Status number_colours(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height, bool interlaced);
    std::uint32_t colour_of(std::uint32_t pixel);
    std::uint32_t add_colour(std::uint32_t adjusted);
    Status reduce();

    // Exact map from adjusted colour to colour number: open addressing over a power-of-two table,
    // keys stored as colour + 1 so that 0 marks a free slot.
    std::vector<std::uint32_t> map_keys_;
    std::vector<std::uint16_t> map_numbers_;
    std::vector<std::uint16_t> slot_of_;  // the map slot of each stored colour, to empty it again
    std::uint32_t filled_slots_ = 0;
    // Recently seen raw pixel values (+ 1) and their colour numbers, one 64-bit entry each: most pixels
    // are found here with one load, without adjusting or probing.
    std::vector<std::uint64_t> recent_;

    std::vector<std::uint32_t> colours_;  // adjusted 0x00RRGGBB per colour number
    std::vector<std::uint32_t> counts_;
    std::unique_ptr<std::uint16_t[]> numbers_;  // colour number of each pixel in output order
    std::size_t numbers_capacity_ = 0;
    std::vector<std::uint8_t> to_palette_;  // palette index per colour number

    std::int32_t bmp_colors_ = 0;
    std::int32_t singletons_ = 0;
    std::int32_t gif_colors_ = 0;
    std::array<std::uint32_t, kMaxGifColors> palette_{};
};

}  // namespace tessora
