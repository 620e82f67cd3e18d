// The control palette's pictures: button faces, stamp switches, blink faces, the stamp pictures of the
// Images page and the splash's logo and title. Each drawing file returns its pictures by name.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace palette_pictures {

// Colour depth of the written bitmap file.
enum class Depth { indexed4, indexed8, rgb24 };

struct Picture {
    QString name;  // file name without ".bmp"
    QImage image;
    Depth depth = Depth::rgb24;
};

std::vector<Picture> palette_faces();   // buttons, switches, blink and sound faces, small icons
std::vector<Picture> stamp_pictures();  // stamp01 .. stamp18 and the splash's pictures

// Reduces `image` to the depth; the indexed depths map every pixel to the nearest colour of a fixed table.
QImage to_depth(const QImage& image, Depth depth);

}  // namespace palette_pictures
