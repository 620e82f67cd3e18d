// Twips: the toolkit's device-independent unit. The emulated display has a fixed 15 twips per pixel.
#pragma once

#include <cmath>

namespace tk {

constexpr double kTwipsPerPixel = 15.0;

inline double twips_per_pixel_x() { return kTwipsPerPixel; }
inline double twips_per_pixel_y() { return kTwipsPerPixel; }

// Twips to whole pixels, rounded to nearest (only when geometry is applied to a widget).
inline int to_pixels_x(double twips) { return int(std::lround(twips / twips_per_pixel_x())); }
inline int to_pixels_y(double twips) { return int(std::lround(twips / twips_per_pixel_y())); }
inline double to_twips_x(double pixels) { return pixels * twips_per_pixel_x(); }
inline double to_twips_y(double pixels) { return pixels * twips_per_pixel_y(); }

// Font size in points to a pixel height: 20 twips per point.
inline int points_to_pixels(double points) { return int(std::lround(points * 20.0 / twips_per_pixel_y())); }

}  // namespace tk
