#pragma once

#include "platform/graphics/Colors.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

// The picture with every pixel of color's RGB value transparent.
QImage TransparentWhere(const QImage& picture, const QColor& color);
// A button's glyph as buttons draw it: its bottom-left pixel's colour is transparent.
QImage TransparentGround(const QImage& glyph);

// A rectangle whose right and bottom edges lie outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRect&) const = default;
};

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// Text placement flags for TCanvas::DrawText.
inline constexpr unsigned DT_LEFT = 0x00;
inline constexpr unsigned DT_CENTER = 0x01;
inline constexpr unsigned DT_RIGHT = 0x02;
inline constexpr unsigned DT_VCENTER = 0x04;
inline constexpr unsigned DT_BOTTOM = 0x08;
inline constexpr unsigned DT_SINGLELINE = 0x20;

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

struct TBrush {
    TColor Color = clWhite;
};

struct TFont {
    QFont Font;
    TColor Color = clWindowText;
};

class TBitmap;

// Drawing with no antialiasing, so every pixel is decided exactly as on a classic raster canvas.
class TCanvas {
public:
    // target gives the image to draw on at the moment of each operation; it may throw.
    explicit TCanvas(std::function<QImage&()> target);

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TPoint PenPos;

    void FillRect(const TRect& rect);
    // The ellipse inscribed in the rectangle, filled with the brush and outlined with the pen.
    void Ellipse(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    // A width-1 line leaves out its end point; wider lines have round ends and include both.
    void LineTo(int x, int y);
    // Copies the picture at its own size, clipped to this canvas.
    void Draw(int x, int y, const TBitmap& picture);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // One line of text in the font's colour, background left as it is, placed by DT_* flags.
    void DrawText(const QString& text, const TRect& rect, unsigned flags);

private:
    void SetPixel(QImage& image, int x, int y, QRgb color);
    QFont RenderFont() const;

    std::function<QImage&()> FTarget;
};

// An off-screen picture.
class TBitmap {
public:
    TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetWidth(int width);
    void SetHeight(int height);
    // True while the picture holds no image at all (a zero-sized image is not empty).
    bool Empty() const { return !FHasImage; }
    // Copies the other picture's image; an empty picture makes this one empty.
    void Assign(const TBitmap& source);
    void LoadFromImage(const QImage& image);
    const QImage& Image() const { return FImage; }
    TCanvas& Canvas() { return *FCanvas; }

private:
    void Resize(int width, int height);

    // The size is kept apart from the image: an image with a zero side holds no pixels at all.
    int FWidth = 0;
    int FHeight = 0;
    QImage FImage;
    bool FHasImage = false;
    std::unique_ptr<TCanvas> FCanvas;
};

} // namespace platform
