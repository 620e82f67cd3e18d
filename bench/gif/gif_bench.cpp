// gif_bench [--raw] [--runs N] [--out DIR] FILE.ppm ...
// gif_bench --make-samples DIR
//
// Converts each binary PPM through the real path: Tessora created by component activation, the picture
// registered with the display layer as a grabbed frame would be (dithered to the display palette), or
// unchanged with --raw. Writes DIR/NAME.gif and prints one line per file with the median time of MakeGIF
// and of giflib's own quantizer and encoder on the same pixels.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gif_lib.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <QImage>

#include "makegif_interface.h"
#include "platform/gdi/gdi.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Command-line settings filled by parse. A non-empty samples_dir makes main write sample pictures
// and skip the benchmark, and parse never lets runs fall below 1.
struct Options {
    bool raw = false;
    int runs = 20;
    std::string out = ".";
    std::vector<std::string> files;
    std::string samples_dir;
};

void usage() {
    std::fprintf(stderr, "usage: gif_bench [--raw] [--runs N] [--out DIR] FILE.ppm ...\n"
                         "       gif_bench --make-samples DIR\n");
}

// Reads the arguments left to right. An option that needs a value but comes last has no value, so
// it falls through to the "--" test and parse fails, as any unknown "--" word does. Every other
// word is an input file. The order of options and files does not matter, and a repeated option
// keeps its last value.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--raw") o.raw = true;
        else if (a == "--runs" && i + 1 < argc) o.runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--out" && i + 1 < argc) o.out = argv[++i];
        else if (a == "--make-samples" && i + 1 < argc) o.samples_dir = argv[++i];
        else if (a.starts_with("--")) return false;
        else o.files.push_back(a);
    }
    // There must be something to do, so "gif_bench --raw --runs 5" with no file prints the usage.
    return !o.files.empty() || !o.samples_dir.empty();
}

// ---- PPM ---------------------------------------------------------------------------------------------

bool read_token(std::istream& in, std::string& token) {
    // The token is cleared first, so a stream that is already exhausted yields an empty token and
    // false.
    token.clear();
    char c;
    // Skips whitespace and '#' comments, each up to the end of its line, until the first character
    // of the token. The loop after it then collects characters until the next whitespace.
    while (in.get(c)) {
        if (c == '#') {
            std::string skip;
            std::getline(in, skip);
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            token += c;
            break;
        }
    }
    while (in.get(c) && !std::isspace(static_cast<unsigned char>(c))) token += c;
    // The trailing loop consumes exactly one whitespace character after the token. After the max
    // value, this leaves the stream on the first pixel byte, as the binary PPM layout needs.
    return !token.empty();
}

// Returns a null QImage when the magic is not P6, the max value is not 255, either size is below
// 1, or the pixel data is short. main reports all of these the same way.
QImage read_ppm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic, w, h, max;
    if (!read_token(in, magic) || magic != "P6" || !read_token(in, w) || !read_token(in, h) || !read_token(in, max) ||
        std::atoi(max.c_str()) != 255)
        return {};
    const int width = std::atoi(w.c_str()), height = std::atoi(h.c_str());
    if (width < 1 || height < 1)
        return {};
    // Sized in std::size_t, so the product is not computed in int. For example, 1280x960 needs
    // 3,686,400 bytes.
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())))
        return {};
    // Format_RGB32 holds one 0xffRRGGBB word per pixel, so each PPM triple becomes one opaque
    // QRgb.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Pixel (x, y) starts at byte (y*width + x)*3. For example, x=2, y=1 at width 320
            // gives (320+2)*3 = 966.
            const unsigned char* p = &rgb[(std::size_t(y) * width + x) * 3];
            line[x] = qRgb(p[0], p[1], p[2]);
        }
    }
    return image;
}

// Writes the header and then raw RGB triples, dropping alpha. The result is the stream's state, so
// a file that cannot be opened or a failed write gives false.
bool write_ppm(const fs::path& path, const QImage& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width() << " " << image.height() << "\n255\n";
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const char p[3] = {char(qRed(c)), char(qGreen(c)), char(qBlue(c))};
            out.write(p, 3);
        }
    return bool(out);
}

// Flat colour fields, smooth gradients and noisy photo-like frames.
int make_samples(const fs::path& dir) {
    // Succeeds when the directory already exists. Without an error_code argument, a failure
    // throws.
    fs::create_directories(dir);
    const QSize sizes[] = {{320, 240}, {640, 480}, {1280, 960}};
    // The fixed seed makes the noisy photo frames identical on every run, so timings compare
    // across builds.
    std::mt19937 random(1);
    for (const QSize size : sizes) {
        const int w = size.width(), h = size.height();
        const std::string suffix = std::to_string(w) + "x" + std::to_string(h) + ".ppm";
        QImage flat(size, QImage::Format_RGB32), gradient(size, QImage::Format_RGB32), photo(size, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Quadrant checkerboard: both tests agree in the top-left and bottom-right
                // quarters. At 320x240, x<160 with y<120 is blue, and x>=160 with y<120 is the
                // light colour.
                flat.setPixel(x, y, (x < w / 2) == (y < h / 2) ? qRgb(40, 90, 160) : qRgb(230, 220, 200));
                // Each channel runs from 0 to 255 across the frame. Red reaches 255 at x=w-1,
                // green at y=h-1, and blue only at the bottom-right corner, where x+y = w+h-2.
                gradient.setPixel(x, y, qRgb(x * 255 / (w - 1), y * 255 / (h - 1), (x + y) * 255 / (w + h - 2)));
                // Sky, a sunlit wall and a dark doorway, with sensor noise.
                const double fx = double(x) / w, fy = double(y) / h;
                double r, g, b;
                // The top 40% is sky. A dark block from 45% to 60% of the width in the lower 45%
                // is the doorway. Everything else is the wall.
                if (fy < 0.4) { r = 110 + 60 * fy; g = 160 + 50 * fy; b = 230 - 20 * fy; }
                else if (fx > 0.45 && fx < 0.6 && fy > 0.55) { r = 35; g = 30; b = 28; }
                else { r = 190 + 30 * std::sin(fx * 9); g = 150 + 20 * std::cos(fy * 7); b = 110 + 25 * std::sin(fx * fy * 20); }
                // Adds Gaussian noise with a standard deviation of 6 to each channel and clamps
                // the result to 0..255. A fresh distribution draws from the shared generator, so
                // the values depend on the order of the calls.
                auto noisy = [&](double v) { return std::clamp(int(v + std::normal_distribution<>(0, 6)(random)), 0, 255); };
                photo.setPixel(x, y, qRgb(noisy(r), noisy(g), noisy(b)));
            }
        }
        // Writes flat_WxH.ppm, gradient_WxH.ppm and photo_WxH.ppm. The first write that fails
        // stops all sizes and returns 1.
        if (!write_ppm(dir / ("flat_" + suffix), flat) || !write_ppm(dir / ("gradient_" + suffix), gradient) ||
            !write_ppm(dir / ("photo_" + suffix), photo)) {
            std::fprintf(stderr, "gif_bench: cannot write samples to %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}

// ---- the server --------------------------------------------------------------------------------------

// The server next to this program, registered into a temporary registry for this run, so that the
// figures are always those of this build's Tessora.
fs::path g_registry_dir;

// mkdtemp replaces the X's and creates a private directory. XDG_CONFIG_HOME is pointed there
// before the registrar runs, so this run's registration lands there and not in the user's own
// configuration.
_MakeGIF* create_server() {
    char temp[] = "/tmp/gif_bench-XXXXXX";
    if (!::mkdtemp(temp))
        return nullptr;
    // Set before any later step can fail, so main can remove the directory whichever step fails.
    g_registry_dir = temp;
    ::setenv("XDG_CONFIG_HOME", temp, 1);
    // /proc/self/exe resolves to this binary, so vpregsvr and libTessora.so are looked for beside
    // it.
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    const std::string command = (folder / "vpregsvr").string() + " " + (folder / "libTessora.so").string();
    // Any non-zero shell status aborts, including the status of a missing vpregsvr.
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "gif_bench: cannot register %s\n", (folder / "libTessora.so").c_str());
        return nullptr;
    }
    _MakeGIF* gif = nullptr;
    const HRESULT hr =
        CoCreateInstance(CLSID_MakeGIF, nullptr, CLSCTX_INPROC_SERVER, IID__MakeGIF, reinterpret_cast<void**>(&gif));
    if (FAILED(hr)) {
        std::fprintf(stderr, "gif_bench: cannot create MakeGIF (0x%08X)\n", unsigned(hr));
        return nullptr;
    }
    return gif;
}

// Takes a copy, so the caller's order is kept. An even count averages the two middle values, so
// {1, 2, 3, 4} gives 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// giflib's output callback. UserData is the vector handed to EGifOpen, and returning length tells
// giflib that every byte was taken.
int write_to_vector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// giflib's median-cut quantizer to 256 colours and its encoder, into memory.
double giflib_once(const QImage& image, std::vector<GifByteType>& r, std::vector<GifByteType>& g,
                   std::vector<GifByteType>& b) {
    // The buffers are allocated before the clock starts, so only quantizing and encoding are
    // timed.
    const int w = image.width(), h = image.height();
    std::vector<GifByteType> indexes(std::size_t(w) * h);
    std::vector<unsigned char> file;
    const auto start = Clock::now();
    int colours = 256;
    GifColorType map[256];
    // When the quantizer fails, -1 is returned in place of a time.
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colours, r.data(), g.data(), b.data(), indexes.data(), map) != GIF_OK)
        return -1;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, write_to_vector, &error);
    ColorMapObject* object = GifMakeMapObject(256, map);
    EGifSetGifVersion(gif, true);
    // Colour resolution 8 and background index 0, with the quantized map as the global map. The
    // image descriptor that follows is not interlaced and has no local map.
    EGifPutScreenDesc(gif, w, h, 8, 0, object);
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    for (int y = 0; y < h; ++y)
        EGifPutLine(gif, indexes.data() + std::size_t(y) * w, w);
    // Closing flushes the last LZW data and the trailer through write_to_vector, so the timing
    // includes the whole encode.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(object);
    return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    // Sample mode returns before any server is registered.
    if (!o.samples_dir.empty())
        return make_samples(o.samples_dir);
    // If creation fails, the temporary registry is still removed.
    _MakeGIF* gif = create_server();
    if (!gif) {
        std::error_code ec;
        fs::remove_all(g_registry_dir, ec);
        return 1;
    }
    fs::create_directories(o.out);
    int failures = 0;
    for (const std::string& path : o.files) {
        const QImage picture = read_ppm(path);
        // The stem names the output, so photo_640x480.ppm is written as photo_640x480.gif.
        const std::string name = fs::path(path).stem().string();
        if (picture.isNull()) {
            std::fprintf(stderr, "gif_bench: %s is not a binary PPM with 8-bit channels\n", path.c_str());
            ++failures;
            continue;
        }
        const gdi::Handle bitmap = gdi::create_bitmap_from(picture, !o.raw);
        const gdi::Handle dc = gdi::CreateCompatibleDC(bitmap);
        // The handles are narrowed to int32 because MakeGIF takes them through int32 pointers.
        // result is MakeGIF's out status.
        std::int32_t dc_arg = std::int32_t(dc), bitmap_arg = std::int32_t(bitmap), result = 0;
        std::vector<double> times;
        std::vector<unsigned char> bytes;
        // Every run is timed, including the creation of the returned array. Only the first run's
        // bytes are kept, and only when it succeeded and returned an array.
        for (int run = 0; run < o.runs; ++run) {
            SAFEARRAY* array = nullptr;
            const auto start = Clock::now();
            gif->MakeGIF(&dc_arg, &bitmap_arg, &array, &result);
            times.push_back(ms_since(start));
            if (run == 0 && result == 0 && array) {
                const auto* data = static_cast<const unsigned char*>(array->pvData);
                // cElements of the single dimension is the GIF's length in bytes.
                bytes.assign(data, data + array->rgsabound[0].cElements);
            }
            SafeArrayDestroy(array);
        }
        std::int32_t bmp_colors = 0, gif_colors = 0;
        gif->get_BMPColors(&bmp_colors);
        gif->get_GIFColors(&gif_colors);
        // Tests the last run's result but writes the bytes saved from the first run.
        if (result == 0) {
            std::ofstream(fs::path(o.out) / (name + ".gif"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }

        // giflib on the pixels the server read.
        const QImage& held = *gdi::bitmap_image(bitmap);
        // giflib gets the pixels held by the bitmap, which is the dithered copy unless --raw, so
        // both encoders see the same input.
        const std::size_t n = std::size_t(held.width()) * held.height();
        // Separate channel planes, because GifQuantizeBuffer takes red, green and blue buffers.
        std::vector<GifByteType> r(n), g(n), b(n);
        for (int y = 0; y < held.height(); ++y)
            for (int x = 0; x < held.width(); ++x) {
                const QRgb c = held.pixel(x, y);
                const std::size_t j = std::size_t(y) * held.width() + x;
                r[j] = GifByteType(qRed(c));
                g[j] = GifByteType(qGreen(c));
                b[j] = GifByteType(qBlue(c));
            }
        std::vector<double> giflib_times;
        for (int run = 0; run < o.runs; ++run)
            giflib_times.push_back(giflib_once(held, r, g, b));

        // ratio is giflib time over MakeGIF time. For example, 12 ms against 4 ms prints 3.00. A
        // zero MakeGIF time prints 0 instead of dividing.
        const double ms = median(times), giflib_ms = median(giflib_times);
        std::printf("%s %dx%d result=%d bmpcolors=%d gifcolors=%d bytes=%zu ms=%.3f giflib_ms=%.3f ratio=%.2f\n",
                    name.c_str(), picture.width(), picture.height(), result, bmp_colors, gif_colors, bytes.size(), ms,
                    giflib_ms, ms > 0 ? giflib_ms / ms : 0.0);
        // Flushed after each file, so progress shows even when stdout is piped.
        std::fflush(stdout);
        gdi::DeleteDC(dc);
        gdi::DeleteObject(bitmap);
    }
    gif->Release();
    std::error_code ec;
    fs::remove_all(g_registry_dir, ec);
    // Exits with 1 if any input could not be read as a PPM.
    return failures ? 1 : 0;
}
