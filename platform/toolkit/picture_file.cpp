#include "picture_file.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <sys/stat.h>

#include <cstdlib>

namespace tk {

namespace {

constexpr qint64 kFileHeader = 14;
constexpr quint32 kCoreHeader = 12;  // the old header with 16-bit sizes
constexpr quint32 kInfoHeader = 40;
constexpr quint32 kUncompressed = 0, kBitFields = 3;

template <typename T>
T read_le(const QByteArray& bytes, int at) {
    return qFromLittleEndian<T>(bytes.constData() + at);
}

// Qt's bitmap reader keeps the rows it could read from a file that ends early and calls the picture good;
// for the uncompressed kinds the header says how many bytes the rows need, so a short file is caught here.
bool bitmap_cut_short(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(kFileHeader + kInfoHeader);
    if (head.size() < kFileHeader + 4 || !head.startsWith("BM"))
        return false;
    const quint32 offset = read_le<quint32>(head, 10);
    const quint32 info = read_le<quint32>(head, 14);
    qint64 width = 0, height = 0, bits = 0;
    if (info == kCoreHeader && head.size() >= kFileHeader + kCoreHeader) {
        width = read_le<quint16>(head, 18);
        height = read_le<quint16>(head, 20);
        bits = read_le<quint16>(head, 24);
    } else if (info >= kInfoHeader && head.size() >= kFileHeader + kInfoHeader) {
        const quint32 compression = read_le<quint32>(head, 30);
        if (compression != kUncompressed && compression != kBitFields)
            return false;  // run-length data: its length is the reader's to judge
        width = read_le<qint32>(head, 18);
        height = std::llabs(read_le<qint32>(head, 22));  // negative: rows stored top down
        bits = read_le<quint16>(head, 28);
    } else {
        return false;
    }
    const qint64 stride = (width * bits + 31) / 32 * 4;
    return file.size() < qint64(offset) + stride * height;
}

// Only regular files are read: a reader would block on a named pipe until someone writes into it, and a
// device such as /dev/zero never ends.
bool regular_file(const QString& path) {
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool too_large(const QSize& size, qint64 max_pixels) {
    return size.isValid() && qint64(size.width()) * size.height() > max_pixels;
}

}  // namespace

QImage load_picture(const QString& path, qint64 max_pixels) {
    if (!regular_file(path))
        return QImage();
    QImageReader reader(path);
    if (too_large(reader.size(), max_pixels))
        return QImage();
    QImage picture = reader.read();
    if (picture.isNull() || too_large(picture.size(), max_pixels) || bitmap_cut_short(path))
        return QImage();
    return picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace tk
