// Picture files read through Qt's image readers: Windows bitmaps and every other format Qt reads.
#pragma once

#include <QImage>
#include <QString>

namespace tk {

// The picture in `path` as Format_RGB32, or a null image when the file is no picture: no regular file (a
// named pipe, a device, a folder; refused before anything opens it), unreadable, empty, of an unknown
// format, a bitmap whose pixel data is cut short, or larger than `max_pixels` pixels (decided from the
// header, before any pixel is decoded, where the format tells its size up front).
QImage load_picture(const QString& path, qint64 max_pixels);

}  // namespace tk
