// Draws every picture of the control palette and writes each as a Windows bitmap "<name>.bmp" into the
// folder given on the command line (the build passes the program folder, where the program loads them):
// - command buttons and stamp switches, 24 x 22 (the volume arrows Picture8 and Picture12 are 24 x 11),
//   named after their controls (screensaver, tlb_fx, Picture31 ... tlb_pip);
// - the blink and switch faces pausenor, pauseylo, th1, th2, sndon, sndoff, 24 x 22; tlb_pause, tlb_hold
//   and tlb_sfx carry the start faces pausenor, th1 and sndon;
// - Picture6 (speech bubble, 24 x 22), rot_ok and size_ok (OK of the rotation and size boxes, 17 x 17)
//   and stats_icon (the statistics page's icon, 32 x 32);
// - stamp01 ... stamp18, the stamp pictures by their stamp number (stamp18 is the user-defined
//   placeholder), at their own sizes and colour depths (4, 8 or 24 bits per pixel);
// - prismel and startsplash, the splash's logo and title.
// Other pictures are 24 bits per pixel.
#include "pictures.h"

#include <QGuiApplication>
#include <QList>
#include <QRgb>

#include <cstdio>

namespace palette_pictures {
namespace {

// The sixteen colours of the classic 16-colour display.
QList<QRgb> sixteen_colours() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// A 6 x 6 x 6 colour cube plus 40 greys between its grey levels: the kind of table a 256-colour
// display holds, so the pictures need no further reduction there.
QList<QRgb> cube_colours() {
    QList<QRgb> table;
    constexpr int kLevels[] = {0, 51, 102, 153, 204, 255};
    for (int r : kLevels)
        for (int g : kLevels)
            for (int b : kLevels) table.append(qRgb(r, g, b));
    for (int i = 0; table.size() < 256; ++i) {
        const int level = 6 + i * 6 + i / 8;
        table.append(qRgb(level, level, level));
    }
    return table;
}

}  // namespace

QImage to_depth(const QImage& image, Depth depth) {
    switch (depth) {
    case Depth::indexed4:
        return image.convertToFormat(QImage::Format_Indexed8, sixteen_colours(), Qt::ThresholdDither);
    case Depth::indexed8:
        return image.convertToFormat(QImage::Format_Indexed8, cube_colours(), Qt::ThresholdDither);
    case Depth::rgb24:
        break;
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace palette_pictures

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts need the GUI application
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_palette_pictures <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    using namespace palette_pictures;
    std::vector<Picture> all = palette_faces();
    for (Picture& stamp : stamp_pictures()) all.push_back(std::move(stamp));
    for (const Picture& picture : all) {
        const QString path = folder + picture.name + QStringLiteral(".bmp");
        if (!to_depth(picture.image, picture.depth).save(path, "BMP")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
