/*
 * Loads a GIF file into a widget that paints it scaled to fit. load reads the whole file, has
 * check_gif walk its block structure, and decodes those same bytes. Every failure goes through
 * refuse, which empties the path and the picture and records the reason, so the widget paints
 * plain black.
 */
#include "platform/viewer/picture_viewer.h"

#include "platform/viewer/gif_check.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace viewer {

PictureViewer::PictureViewer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureViewer::clear() {
    image_file_.clear();
    picture_ = QImage();
    error_.clear();
    update();
}

bool PictureViewer::refuse(const QString& why) {
    image_file_.clear();
    picture_ = QImage();
    error_ = why;
    update();
    return false;
}

bool PictureViewer::load(const QString& path) {
    if (path.isEmpty()) {
        clear();
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return refuse(tr("Cannot open %1").arg(path));
    QByteArray bytes = file.readAll();
    file.close();

    const GifCheck check = check_gif(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size()));
    if (check != GifCheck::Complete)
        return refuse(tr("%1: %2").arg(path, QString::fromStdString(describe(check))));

    // Decoding from the bytes already checked, rather than reopening the path, means the picture
    // shown is the one check_gif passed, even if the file changes in between.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage decoded = reader.read();
    if (decoded.isNull()) return refuse(tr("%1: %2").arg(path, reader.errorString()));

    image_file_ = path;
    picture_ = decoded.convertToFormat(QImage::Format_RGB32);
    error_.clear();
    update();
    return true;
}

void PictureViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (picture_.isNull()) return;
    // Fitted into the box, keeping its proportions, centred.
    const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    // Integer halving centres the fitted size: a 400x300 widget and a 200x200 picture give 300x300
    // at x 50, y 0.
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
}

}  // namespace viewer
