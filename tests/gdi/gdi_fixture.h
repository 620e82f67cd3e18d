// Small bitmaps selected into device contexts, freed at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi_test {

// A bitmap of the given rows of 0x00BBGGRR colours, registered as is, in its own device context.
struct Surface {
    gdi::Handle bitmap = 0;
    gdi::Handle dc = 0;

    explicit Surface(const std::vector<std::vector<gdi::Colorref>>& rows) {
        QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, gdi::to_qrgb(rows[y][x]));
        bitmap = gdi::create_bitmap_from(image, false);
        dc = gdi::CreateCompatibleDC(bitmap);
    }
    Surface(int width, int height, gdi::Colorref fill)
        : Surface(std::vector<std::vector<gdi::Colorref>>(std::size_t(height),
                                                          std::vector<gdi::Colorref>(std::size_t(width), fill))) {}
    ~Surface() {
        gdi::DeleteDC(dc);
        gdi::DeleteObject(bitmap);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return gdi::bitmap_image(bitmap)->width(); }
    int height() const { return gdi::bitmap_image(bitmap)->height(); }
    gdi::Colorref at(int x, int y) const { return gdi::GetPixel(dc, x, y); }

    std::vector<std::vector<gdi::Colorref>> pixels() const {
        std::vector<std::vector<gdi::Colorref>> rows(static_cast<std::size_t>(height()));
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) rows[std::size_t(y)].push_back(at(x, y));
        return rows;
    }
};

}  // namespace gdi_test
