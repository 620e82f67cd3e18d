#include "colour_table.h"

#include <algorithm>
#include <cstring>

namespace tessora {

namespace {

constexpr std::uint32_t kMapSlots = 65536;  // twice the colour numbers: probe runs stay short
constexpr int kRecentBits = 12;
// A recent entry: the raw pixel value + 1 above the colour number; 0 for none.
constexpr int kRecentNumberBits = 16;
constexpr std::uint32_t kRecentNumberMask = (1u << kRecentNumberBits) - 1;

// Per-pixel memory above this many pixels is not kept between pictures.
constexpr std::size_t kKeptPixels = std::size_t(2048) * 2048;

std::uint32_t spread(std::uint32_t value) { return value * 0x9E3779B1u; }
std::uint32_t recent_slot(std::uint32_t pixel) { return spread(pixel) >> (32 - kRecentBits); }
constexpr std::uint32_t kPasses = (kThresholdLimit - kFirstThreshold) / kThresholdStep;  // 95

// 0x00RRGGBB -> the colour value order the merge rule sorts by, 0x00BBGGRR (blue weighs most).
std::uint32_t to_colorref(std::uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// The first merge pass whose threshold admits a colour of this many pixels, or kPasses when none does.
std::uint32_t first_pass_for(std::uint32_t count) {
    if (count <= kFirstThreshold)
        return 0;
    return std::min(kPasses, (count - kFirstThreshold + kThresholdStep - 1) / kThresholdStep);
}

}  // namespace

std::vector<std::uint32_t> visiting_order(std::uint32_t height, bool interlaced) {
    std::vector<std::uint32_t> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (std::uint32_t y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    static constexpr std::uint32_t kStart[] = {0, 4, 2, 1};
    static constexpr std::uint32_t kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (std::uint32_t y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    return rows;
}

std::uint32_t adjust_pixel(std::uint32_t rgb) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        std::uint32_t channel = (rgb >> shift) & 0xFF;
        if ((channel & 0x0F) == 0x0F && channel < 0xF0)
            ++channel;
        out |= channel << shift;
    }
    return out;
}

ColourTable::ColourTable()
    : map_keys_(kMapSlots), map_numbers_(kMapSlots), slot_of_(kMaxColourNumbers), recent_(1u << kRecentBits),
      colours_(kMaxColourNumbers + 1), counts_(kMaxColourNumbers + 1),
      to_palette_(kMaxColourNumbers) {}

void ColourTable::release_numbers() {
    if (numbers_capacity_ > kKeptPixels) {
        numbers_.reset();
        numbers_capacity_ = 0;
    }
}

// The colour number of a raw pixel value (top byte already cleared) missing from the recent cache.
std::uint32_t ColourTable::colour_of(std::uint32_t pixel) {
    const std::uint32_t number = add_colour(adjust_pixel(pixel));
    if (number < kMaxColourNumbers)
        recent_[recent_slot(pixel)] = std::uint64_t(pixel + 1) << kRecentNumberBits | number;
    return number;
}

std::uint32_t ColourTable::add_colour(std::uint32_t adjusted) {
    const std::uint32_t key = adjusted + 1;
    std::uint32_t slot = spread(adjusted) >> 16;
    for (;; slot = (slot + 1) & (kMapSlots - 1)) {
        const std::uint32_t stored = map_keys_[slot];
        if (stored == key)
            return map_numbers_[slot];
        if (stored == 0)
            break;
    }
    const auto n = static_cast<std::uint32_t>(bmp_colors_++);
    colours_[n] = adjusted;
    counts_[n] = 0;
    // The number that overflows is counted (its colour and pixel exist) but never stored in the map.
    if (n < kMaxColourNumbers) {
        map_keys_[slot] = key;
        map_numbers_[slot] = static_cast<std::uint16_t>(n);
        slot_of_[filled_slots_++] = static_cast<std::uint16_t>(slot);
    }
    return n;
}

Status ColourTable::number_colours(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height,
                                   bool interlaced) {
    // Only the slots the last picture filled are emptied: a few hundred, not the whole table.
    for (std::uint32_t n = 0; n < filled_slots_; ++n)
        map_keys_[slot_of_[n]] = 0;
    filled_slots_ = 0;
    std::fill(recent_.begin(), recent_.end(), 0);
    // The colour table's size stays until a step finishes: a failed step leaves the last one's.
    bmp_colors_ = 0;
    singletons_ = 0;
    const std::size_t n = std::size_t(width) * height;
    if (numbers_capacity_ < n) {
        // The old one first: both may not fit. The capacity goes with it, so an allocation that fails
        // leaves no capacity for a null buffer that the next, smaller picture would write through.
        numbers_.reset();
        numbers_capacity_ = 0;
        numbers_.reset(new std::uint16_t[n]);
        numbers_capacity_ = n;
    }

    // Every pixel goes through the cache of recent raw values: one multiply and one load that do not
    // depend on the previous pixel, and a branch that is nearly always the same (dithered pictures change
    // value at most pixels, so a same-as-previous test would be mispredicted often).
    std::uint16_t* out = numbers_.get();
    std::uint32_t* counts = counts_.data();
    const std::uint64_t* recent = recent_.data();
    Status status = kOk;
    for (const std::uint32_t y : visiting_order(height, interlaced)) {
        const std::uint32_t* row = pixels + std::size_t(y) * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t p = row[x] & 0xFFFFFF;
            const std::uint64_t entry = recent[recent_slot(p)];
            std::uint32_t number = std::uint32_t(entry) & kRecentNumberMask;
            if (entry >> kRecentNumberBits != p + 1) [[unlikely]] {
                number = colour_of(p);
                if (number >= kMaxColourNumbers) {
                    ++counts[number];
                    status = kStatusOverflow;
                    goto counted;
                }
            }
            ++counts[number];
            *out++ = static_cast<std::uint16_t>(number);
        }
    }
counted:
    for (std::int32_t c = 0; c < bmp_colors_; ++c)
        singletons_ += counts[c] == 1;
    return status;
}

Status ColourTable::reduce() {
    const auto colours = static_cast<std::uint32_t>(bmp_colors_);
    // Sort by colour value; values are distinct, so (value, number) pairs sort the same as values alone.
    std::vector<std::uint64_t> sorted(colours);
    for (std::uint32_t n = 0; n < colours; ++n)
        sorted[n] = std::uint64_t(to_colorref(colours_[n])) << 16 | n;
    std::sort(sorted.begin(), sorted.end());
    auto key_at = [&](std::uint32_t i) { return std::int32_t(sorted[i] >> 16); };
    auto number_at = [&](std::uint32_t i) { return std::uint32_t(sorted[i] & 0xFFFF); };

    // Passes with rising thresholds visit positions in order, so a colour close enough to its predecessor
    // merges in the first pass whose threshold admits its count: merges happen in (pass, position) order.
    std::vector<std::uint32_t> per_pass(kPasses + 1, 0);
    std::vector<std::uint32_t> pass_of(colours, kPasses);
    for (std::uint32_t i = 1; i < colours; ++i) {
        if (key_at(i) - key_at(i - 1) <= kMergeDistance) {
            pass_of[i] = first_pass_for(counts_[number_at(i)]);
            ++per_pass[pass_of[i]];
        }
    }
    std::uint32_t needed = colours - kMaxGifColors;
    std::uint32_t last_pass = 0;  // merges of earlier passes are all taken, of this one the first `left`
    std::uint32_t left = needed;
    while (last_pass < kPasses && per_pass[last_pass] < left)
        left -= per_pass[last_pass++];
    if (last_pass == kPasses)
        return kStatusTooComplicated;

    std::vector<bool> merged(colours, false);
    for (std::uint32_t i = 1; i < colours; ++i) {
        if (pass_of[i] < last_pass) {
            merged[i] = true;
        } else if (pass_of[i] == last_pass && left > 0) {
            merged[i] = true;
            --left;
        }
    }

    // Each unmerged colour opens a group; its palette colour is its most frequent member (first on a tie).
    std::int32_t group = -1;
    std::uint32_t best = 0;
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::uint32_t count = counts_[number_at(i)];
        if (!merged[i]) {
            ++group;
            best = count;
            palette_[group] = std::uint32_t(key_at(i));
        } else if (count > best) {
            best = count;
            palette_[group] = std::uint32_t(key_at(i));
        }
        to_palette_[number_at(i)] = static_cast<std::uint8_t>(group);
    }
    gif_colors_ = group + 1;
    return kOk;
}

Status ColourTable::build(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height, bool& interlaced) {
    if (height < 9)
        interlaced = false;
    if (Status status = number_colours(pixels, width, height, interlaced); !status.ok())
        return status;

    if (bmp_colors_ <= kMaxGifColors) {
        gif_colors_ = bmp_colors_;
        for (std::int32_t n = 0; n < bmp_colors_; ++n)
            palette_[n] = to_colorref(colours_[n]);
        return kOk;
    }
    return reduce();
}

}  // namespace tessora
