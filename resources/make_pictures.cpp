// Draws the program's pictures (panel background, status bar indicators, driver list background, the art of
// the splash, about and goodbye windows) as BMP files into the folder given on the command line.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

constexpr int kIcon = 16;

QImage canvas(int w, int h, QColor ground) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(ground);
    return img;
}

// A dark blue panel with a faint grid, the look of the program's windows.
QImage panel(int w, int h) {
    QImage img = canvas(w, h, QColor(0, 0, 51));
    QPainter p(&img);
    p.setPen(QColor(0, 0, 102));
    for (int x = 0; x < w; x += 16)
        p.drawLine(x, 0, x, h);
    for (int y = 0; y < h; y += 16)
        p.drawLine(0, y, w, y);
    return img;
}

QImage camera(bool on) {
    QImage img = canvas(kIcon, kIcon, QColor(192, 192, 192));
    QPainter p(&img);
    p.fillRect(2, 5, 9, 7, on ? QColor(0, 153, 0) : QColor(102, 102, 102));
    p.setBrush(on ? QColor(0, 204, 0) : QColor(153, 153, 153));
    p.setPen(Qt::NoPen);
    QPolygon lens({QPoint(11, 8), QPoint(14, 5), QPoint(14, 12), QPoint(11, 9)});
    p.drawPolygon(lens);
    if (!on) {
        p.setPen(QPen(QColor(204, 0, 0), 2));
        p.drawLine(2, 2, 13, 13);
    }
    return img;
}

// Transfer animation: an arrow moving up in four phases.
QImage xfer(int phase) {
    QImage img = canvas(kIcon, kIcon, QColor(192, 192, 192));
    QPainter p(&img);
    p.fillRect(1, 13, 14, 2, QColor(0, 0, 153));
    const int y = 10 - phase * 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 102, 204));
    p.drawPolygon(QPolygon({QPoint(8, y), QPoint(13, y + 5), QPoint(3, y + 5)}));
    p.fillRect(6, y + 5, 4, 3, QColor(0, 102, 204));
    return img;
}

QImage gear(QColor c) {
    QImage img = canvas(kIcon, kIcon, QColor(192, 192, 192));
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(3, 3, 10, 10);
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(6, 6, 4, 4);
    return img;
}

QImage disk() {
    QImage img = canvas(kIcon, kIcon, QColor(192, 192, 192));
    QPainter p(&img);
    p.fillRect(2, 2, 12, 12, QColor(0, 0, 153));
    p.fillRect(4, 2, 8, 5, QColor(255, 255, 255));
    p.fillRect(5, 10, 6, 4, QColor(153, 153, 153));
    return img;
}

QImage pilot(QColor c) {
    QImage img = canvas(kIcon, kIcon, QColor(192, 192, 192));
    QPainter p(&img);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(c);
    p.drawEllipse(2, 2, 11, 11);
    p.drawLine(8, 8, 8, 4);
    p.drawLine(8, 8, 11, 8);
    return img;
}

// ---- the splash, about and goodbye windows: our own abstract art ------------------------------------------

// Deep blue ground with the panel's grid and a few rings of light: the splash's background, also the main
// panel's. Taller than the splash, so the main panel is covered too.
QImage splash_ground(int w, int h) {
    QImage img = panel(w, h);
    QPainter p(&img);
    const QColor rings[] = {QColor(0, 0, 153), QColor(51, 0, 102), QColor(0, 51, 102)};
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 9; ++i) {
        p.setPen(QPen(rings[i % 3], 2));
        const int r = 40 + i * 26;
        p.drawEllipse(QPoint(w - 60, 70), r, r);
    }
    return img;
}

// The program's icon: a lens of three rings on black.
QImage program_icon(int size) {
    QImage img = canvas(size, size, Qt::black);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    const QColor c[] = {QColor(0, 102, 204), QColor(0, 204, 204), QColor(255, 255, 255)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(c[i]);
        const int inset = 2 + i * size / 6;
        p.drawEllipse(inset, inset, size - 2 * inset, size - 2 * inset);
    }
    return img;
}

// Four small tiles of the about box: plain geometric shapes.
QImage tile(int kind) {
    QImage img = canvas(24, 24, Qt::black);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    switch (kind) {
    case 0: p.setBrush(QColor(204, 0, 0)); p.drawEllipse(3, 3, 18, 18); break;
    case 1: p.setBrush(QColor(0, 153, 0)); p.drawRect(4, 4, 16, 16); break;
    case 2:
        p.setBrush(QColor(255, 204, 0));
        p.drawPolygon(QPolygon({QPoint(12, 2), QPoint(22, 21), QPoint(2, 21)}));
        break;
    default:
        p.setBrush(QColor(0, 102, 255));
        p.drawPolygon(QPolygon({QPoint(12, 2), QPoint(22, 12), QPoint(12, 22), QPoint(2, 12)}));
        break;
    }
    return img;
}

// The credits panel's picture: coloured bars fanning out.
QImage credits_picture(int w, int h) {
    QImage img = canvas(w, h, Qt::black);
    QPainter p(&img);
    const QColor c[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0), QColor(0, 255, 255),
                        QColor(0, 0, 255)};
    for (int i = 0; i < 5; ++i)
        p.fillRect(i * w / 5, h - (i + 1) * h / 6, w / 5 - 2, (i + 1) * h / 6, c[i]);
    return img;
}

// The goodbye window's picture: a low sun over a calm sea of light bands.
QImage goodbye_picture(int w, int h) {
    QImage img = canvas(w, h, Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 204, 51));
    p.drawEllipse(QPoint(w / 2, h * 3 / 10), h / 6, h / 6);
    const QColor bands[] = {QColor(204, 229, 255), QColor(153, 204, 255), QColor(102, 178, 255),
                            QColor(51, 153, 255), QColor(0, 102, 204)};
    const int sea = h * 9 / 20;
    for (int i = 0; i < 5; ++i)
        p.fillRect(0, sea + i * (h - sea) / 5, w, (h - sea) / 5 + 1, bands[i]);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pictures FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const std::pair<const char*, QImage> pictures[] = {
        {"vpanel", panel(408, 420)},
        {"vdriver", panel(326, 225)},
        {"g_vidon", camera(true)},
        {"g_vidoff", camera(false)},
        {"g_xfer", xfer(0)},
        {"g_xfer2", xfer(1)},
        {"g_xfer3", xfer(2)},
        {"g_xfer4", xfer(3)},
        {"g_prismel", gear(QColor(204, 102, 0))},
        {"g_prssave", disk()},
        {"blank", canvas(kIcon, kIcon, QColor(192, 192, 192))},
        {"autopicon", pilot(QColor(0, 204, 0))},
        {"autopicen", pilot(QColor(255, 204, 0))},
        {"autopicoff", pilot(QColor(153, 153, 153))},
        {"splash", splash_ground(412, 420)},
        {"vpicon", program_icon(32)},
        {"vpicon16", program_icon(16)},
        {"ab_pic1", tile(0)},
        {"ab_pic2", tile(1)},
        {"ab_pic3", tile(2)},
        {"ab_pic4", tile(3)},
        {"credspic", credits_picture(160, 96)},
        {"quitpic", goodbye_picture(326, 219)},
    };
    for (const auto& [name, image] : pictures)
        if (!image.save(folder + QString::fromLatin1(name) + QStringLiteral(".bmp"), "BMP")) {
            std::fprintf(stderr, "make_pictures: cannot write %s\n", name);
            return 1;
        }
    return 0;
}
