// The history strip's picture viewer: shows a GIF file named by its path. Setting ImageFile decodes the file
// once and keeps the picture, so rewriting the file later does not change what is shown.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace viewer {

class PictureViewer final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString ImageFile READ ImageFile WRITE setImageFile)
public:
    explicit PictureViewer(QWidget* parent = nullptr);

    // The path of the picture shown; "" when empty (also after a refused file).
    QString ImageFile() const { return image_file_; }
    // Property write: loads the file (see load); "" clears the viewer.
    void setImageFile(const QString& path) { load(path); }

    // Loads and shows a GIF file; on failure the viewer is cleared and false returned, with the reason
    // in error_text(). "" clears the viewer and succeeds.
    bool load(const QString& path);
    void clear();

    bool has_picture() const { return !picture_.isNull(); }
    QImage picture() const { return picture_; }
    // Why the last load failed; "" after a success.
    QString error_text() const { return error_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool refuse(const QString& why);

    QString image_file_;
    QImage picture_;
    QString error_;
};

}  // namespace viewer
