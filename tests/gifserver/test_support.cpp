/*
 * Runs the conversion core on in-memory buffers and reads its output back with giflib. encode
 * builds the colour table and writes the GIF into a w x h + 64 byte buffer as the server does;
 * write_indexes drives the writer alone over given indexes with a grey-ramp palette, through a
 * kept GifWriter when one is passed; decode_with_giflib opens the bytes through a memory read
 * callback, slurps them and flattens the first image into RGB pixels through the global table.
 */
#include "test_support.h"

#include <cstring>
#include <gif_lib.h>

namespace support {

Encoded encode(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height, bool interlaced) {
    Encoded e;
    tessora::ColourTable table;
    // Pictures narrower or shorter than 8 pixels are never interlaced, whatever the caller asks.
    e.interlaced = interlaced && width >= 8 && height >= 8;
    e.status = table.build(pixels.data(), width, height, e.interlaced);
    e.bmp_colors = table.bmp_colors();
    e.singletons = table.singletons();
    e.gif_colors = table.gif_colors();
    // The colour counts are already filled in here, so a failed build still reports them.
    if (!e.status.ok())
        return e;
    std::vector<std::uint8_t> buffer(std::size_t(width) * height + 64);
    tessora::GifImage image{width, height, e.interlaced, table.palette().data(), table.gif_colors(),
                            table.numbers(), table.to_palette()};
    const auto written = tessora::write_gif(image, buffer.data(), buffer.size());
    e.status = written.status;
    if (e.status.ok()) {
        // On success the buffer is trimmed to the bytes written; on failure file stays empty.
        buffer.resize(written.length);
        e.file = std::move(buffer);
    }
    return e;
}

tessora::WriteResult write_indexes(const std::vector<std::uint8_t>& indexes, std::uint32_t width, std::uint32_t height,
                                   std::int32_t colours, std::vector<std::uint8_t>& file, bool interlaced,
                                   tessora::GifWriter* writer) {
    std::vector<std::uint32_t> palette(256);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = std::uint32_t(i) * 0x010101u;
    file.assign(std::size_t(width) * height + 64, 0);
    const std::vector<std::uint16_t> numbers(indexes.begin(), indexes.end());
    tessora::GifImage image{width, height, interlaced, palette.data(), colours, numbers.data(), nullptr};
    const auto written = writer ? writer->write(image, file.data(), file.size())
                                : tessora::write_gif(image, file.data(), file.size());
    if (written.status.ok())
        file.resize(written.length);
    return written;
}

namespace {

struct Source {
    const std::vector<std::uint8_t>* file;
    std::size_t at = 0;
};

// giflib's read callback: it copies at most what is left of the file, so near the end it returns a
// short count and 0 once everything has been read.
int read_from_memory(GifFileType* gif, GifByteType* out, int length) {
    auto* src = static_cast<Source*>(gif->UserData);
    const std::size_t left = src->file->size() - src->at;
    const std::size_t n = std::min<std::size_t>(left, std::size_t(length));
    std::memcpy(out, src->file->data() + src->at, n);
    src->at += n;
    return int(n);
}

}  // namespace

Decoded decode_with_giflib(const std::vector<std::uint8_t>& file) {
    Decoded d;
    Source src{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&src, read_from_memory, &error);
    if (!gif) {
        d.error = GifErrorString(error);
        return d;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        d.error = GifErrorString(gif->Error);
        // The handle is closed on this path too, since DGifOpen succeeded.
        DGifCloseFile(gif, &error);
        return d;
    }
    d.width = gif->SWidth;
    d.height = gif->SHeight;
    d.image_count = gif->ImageCount;
    d.extension_blocks = gif->ExtensionBlockCount;
    const ColorMapObject* map = gif->SColorMap;
    d.colour_count = map ? map->ColorCount : 0;
    // Pixels are filled only when there is an image and a global table; a file with only a local
    // table yields no pixels.
    if (gif->ImageCount >= 1 && map) {
        const SavedImage& image = gif->SavedImages[0];
        d.extension_blocks += image.ExtensionBlockCount;
        d.interlaced = image.ImageDesc.Interlace;
        d.has_local_table = image.ImageDesc.ColorMap != nullptr;
        const std::size_t n = std::size_t(image.ImageDesc.Width) * image.ImageDesc.Height;
        for (std::size_t j = 0; j < n; ++j) {
            const GifByteType index = image.RasterBits[j];
            // Stops at the first index beyond the table, leaving pixels short with error set.
            if (index >= map->ColorCount) {
                d.error = "pixel index beyond the colour table";
                break;
            }
            const GifColorType c = map->Colors[index];
            d.pixels.push_back(std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue);
        }
    }
    DGifCloseFile(gif, &error);
    return d;
}

}  // namespace support
