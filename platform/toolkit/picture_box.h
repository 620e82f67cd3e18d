// Picture boxes with persistent drawing, and stretching image boxes.
//
// A picture box has a background picture and a drawing layer on top of it. Drawing goes into the layer;
// Cls empties it; the box's image is the background with the layer on top; a new background replaces the
// whole image. The image lives in a display bitmap selected into the box's device context, so drawing calls
// on hdc() and the GIF server (through image_handle()) see the same pixels.
#pragma once

#include <QImage>

#include "control.h"
#include "../gdi/dib.h"

namespace tk {

enum class ScaleMode { twips = 1, pixels = 3 };
enum class FillStyle { solid = 0, transparent = 1 };

class PictureBox : public Control {
public:
    PictureBox(Control* parent, QString name);
    ~PictureBox() override;

    // Background picture. A true-colour picture is dithered to the display palette on entry; a picture that
    // holds only palette colours enters unchanged. Raises Change synchronously, inside the assignment.
    void set_picture(const QImage& picture);
    void clear_picture();
    const QImage& picture() const { return picture_; }
    bool has_picture() const { return !picture_.isNull(); }
    // A real copy of the persistent image (background with the drawing layer).
    QImage image() const;
    std::function<void()> on_change;

    // Empties the drawing layer; CurrentX and CurrentY go to 0.
    void cls();
    // The device context and the bitmap of the persistent image. After drawing on hdc(), call refresh().
    gdi::Handle hdc() const { return dc_; }
    gdi::Handle image_handle() const;
    void refresh();

    bool auto_size() const { return auto_size_; }
    void set_auto_size(bool on);
    bool auto_redraw = true;

    ScaleMode scale_mode() const { return scale_mode_; }
    void set_scale_mode(ScaleMode m) { scale_mode_ = m; }
    // Inner size in the scale unit.
    double scale_width() const;
    double scale_height() const;
    // Size of the persistent image in pixels.
    int image_width() const;
    int image_height() const;

    double current_x = 0, current_y = 0;
    FillStyle fill_style = FillStyle::transparent;
    Colorref fill_color = 0;
    int draw_width = 1;

    // Stretched paint (nearest neighbour) of `source` into the layer. Coordinates in the scale unit;
    // the source rectangle in the same unit over the source's pixels.
    void paint_picture(const QImage& source, double x, double y, double w, double h, double sx, double sy,
                       double sw, double sh);
    void paint_picture(const QImage& source, double x, double y);
    enum class LineKind { line, box, filled_box };
    void line(double x1, double y1, double x2, double y2, Colorref color, LineKind kind = LineKind::line);
    // Prints `text` at CurrentX/CurrentY in ForeColor and the font, then moves to the next line.
    void print(const QString& text);
    void pset(double x, double y, Colorref color);

    double scale_per_pixel_x() const override;
    double scale_per_pixel_y() const override;
    void set_back_color(Colorref c) override;

protected:
    void apply_geometry() override;

private:
    double to_px_x(double v) const { return v / scale_per_pixel_x(); }
    double to_px_y(double v) const { return v / scale_per_pixel_y(); }
    QImage* bitmap() const;
    // Gives the persistent image the needed size (the box's inner size, at least the background's).
    void fit_image();
    void redraw_from_background();
    void changed_area(const QRect& area);

    QImage picture_;
    bool auto_size_ = false;
    ScaleMode scale_mode_ = ScaleMode::twips;
    gdi::Handle dc_ = 0;
    gdi::Handle bitmap_ = 0;
};

// An image box: shows its picture, scaled to the box when stretching is on.
class ImageBox : public Control {
public:
    ImageBox(Control* parent, QString name);
    void set_picture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    bool stretch() const { return stretch_; }
    void set_stretch(bool on);

private:
    QImage picture_;
    bool stretch_ = false;
};

// True when every pixel is a display palette colour.
bool holds_only_palette_colors(const QImage& image);

}  // namespace tk
