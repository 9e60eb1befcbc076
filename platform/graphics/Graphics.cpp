/*
 * Draws shapes, text and pictures into QImages without antialiasing, and turns one colour of a
 * picture transparent. A canvas owns no pixels: its drawing operations fetch the image through
 * FTarget on each call and do nothing if it is null. A bitmap gives its canvas a function that
 * returns its own FImage, so a resize or load that replaces the image takes effect at the next
 * drawing call. Colours are resolved by ToQColor while drawing, so a system colour follows the
 * current palette.
 */
#include "platform/graphics/Graphics.h"

#include <QColorSpace>
#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// A painter that places pixels exactly: no antialiasing of shapes or text.
class AliasedPainter : public QPainter {
public:
    explicit AliasedPainter(QImage& image) : QPainter(&image) {
        setRenderHint(QPainter::Antialiasing, false);
        setRenderHint(QPainter::TextAntialiasing, false);
        setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
};

// Left and top apply when no flag asks otherwise; DT_CENTER wins over DT_RIGHT, and DT_VCENTER
// over DT_BOTTOM. DT_CENTER | DT_BOTTOM gives Qt::AlignHCenter | Qt::AlignBottom.
Qt::Alignment AlignmentFor(unsigned flags) {
    Qt::Alignment alignment = Qt::AlignLeft;
    if (flags & DT_CENTER)
        alignment = Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        alignment = Qt::AlignRight;
    if (flags & DT_VCENTER)
        alignment |= Qt::AlignVCenter;
    else if (flags & DT_BOTTOM)
        alignment |= Qt::AlignBottom;
    else
        alignment |= Qt::AlignTop;
    return alignment;
}

// What converting an image keeps besides its pixels.
void CopyMetadata(const QImage& from, QImage& to) {
    to.setDevicePixelRatio(from.devicePixelRatio());
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setColorSpace(from.colorSpace());
    to.setOffset(from.offset());
    for (const QString& key : from.textKeys())
        to.setText(key, from.text(key));
}

// Copies a line of pixels made opaque, the key colour's made fully transparent; four at a time,
// since every icon of the clock goes through here each second.
void ClearKey(const QRgb* from, QRgb* to, int count, QRgb key) {
    using Four = QRgb __attribute__((vector_size(16)));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        Four pixels;
        std::memcpy(&pixels, from + x, sizeof pixels);
        // A lane is all ones where the pixel differs from the key and zero where it matches, so
        // the AND below keeps or clears whole pixels without a branch. With key 0x0000FF,
        // 0x120000FF becomes 0 and 0x12000000 becomes 0xFF000000.
        const Four keep = (pixels & RGB_MASK) != key;
        const Four out = (pixels | ~RGB_MASK) & keep;
        std::memcpy(to + x, &out, sizeof out);
    }
    // Handles the zero to three pixels left over when count is not a multiple of four.
    for (; x < count; ++x)
        to[x] = (from[x] & RGB_MASK) == key ? 0 : from[x] | ~RGB_MASK;
}

} // namespace

QImage TransparentWhere(const QImage& picture, const QColor& color) {
    const QRgb key = color.rgb() & RGB_MASK;
    // An opaque picture is read once and written once: its pixels made opaque ARGB on the way,
    // which is what converting it would give.
    const bool opaque = picture.format() == QImage::Format_RGB32;
    QImage image = opaque ? QImage(picture.size(), QImage::Format_ARGB32)
                          : picture.convertToFormat(QImage::Format_ARGB32);
    if (opaque)
        CopyMetadata(picture, image);
    const QImage& source = opaque ? picture : image;
    // bits() may detach the image, so it comes before constBits(): when source is image, both
    // pointers then address the same buffer and the pixels are rewritten in place.
    uchar* to = image.bits();
    const uchar* from = source.constBits();
    const int width = image.width();
    const qsizetype line = qsizetype(width) * 4;
    // Lines that follow each other with no gap are one run of pixels.
    if (source.bytesPerLine() == line && image.bytesPerLine() == line) {
        ClearKey(reinterpret_cast<const QRgb*>(from), reinterpret_cast<QRgb*>(to),
                 width * image.height(), key);
        return image;
    }
    for (int y = 0; y < image.height(); ++y)
        ClearKey(reinterpret_cast<const QRgb*>(from + y * source.bytesPerLine()),
                 reinterpret_cast<QRgb*>(to + y * image.bytesPerLine()), width, key);
    return image;
}

QImage TransparentGround(const QImage& glyph) {
    return TransparentWhere(glyph, glyph.pixelColor(0, glyph.height() - 1));
}

TCanvas::TCanvas(std::function<QImage&()> target) : FTarget(std::move(target)) {}

void TCanvas::FillRect(const TRect& rect) {
    QImage& image = FTarget();
    if (image.isNull())
        return;
    AliasedPainter painter(image);
    // QRect's two-corner constructor includes the bottom-right corner, hence the - 1: Left 2 and
    // Right 5 fill columns 2, 3 and 4.
    painter.fillRect(QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)),
                     ToQColor(Brush.Color));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    QImage& image = FTarget();
    if (image.isNull())
        return;
    AliasedPainter painter(image);
    painter.setPen(QPen(ToQColor(Pen.Color), Pen.Width));
    painter.setBrush(ToQColor(Brush.Color));
    // An aliased outline covers one pixel more than the rectangle's size.
    painter.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TCanvas::MoveTo(int x, int y) {
    PenPos = {x, y};
}

// Skips points outside the image, so LineTo can walk a line that leaves the picture without
// writing past its pixels.
void TCanvas::SetPixel(QImage& image, int x, int y, QRgb color) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        // These formats hold an opaque colour as it is; written straight into the line, as the
        // second hand's pixels are each second.
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = color;
    else
        image.setPixel(x, y, color);
}

void TCanvas::LineTo(int x, int y) {
    QImage& image = FTarget();
    const TPoint from = PenPos;
    // The pen moves even when there is no image to draw on, so the next LineTo still starts from
    // this point.
    PenPos = {x, y};
    if (image.isNull())
        return;
    if (Pen.Width > 1) {
        AliasedPainter painter(image);
        painter.setPen(QPen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(from.X, from.Y, x, y);
        return;
    }
    // Bresenham, stopping one step short of the end point.
    const QRgb color = ToQColor(Pen.Color).rgb();
    const int dx = std::abs(x - from.X);
    const int dy = -std::abs(y - from.Y);
    const int stepX = from.X < x ? 1 : -1;
    const int stepY = from.Y < y ? 1 : -1;
    int error = dx + dy;
    int px = from.X;
    int py = from.Y;
    // From (0, 0) to (3, 1), dx is 3, dy is -1 and error starts at 2; the pixels set are (0, 0),
    // (1, 0) and (2, 1). Equal end points set none.
    while (px != x || py != y) {
        SetPixel(image, px, py, color);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            px += stepX;
        }
        if (twice <= dx) {
            error += dx;
            py += stepY;
        }
    }
}

void TCanvas::Draw(int x, int y, const TBitmap& picture) {
    if (picture.Empty())
        return;
    QImage& image = FTarget();
    if (image.isNull())
        return;
    AliasedPainter painter(image);
    painter.drawImage(QPoint(x, y), picture.Image());
}

// Measuring and drawing both take their font from here, so TextWidth measures with the same style
// strategy that DrawText paints with.
QFont TCanvas::RenderFont() const {
    QFont font = Font.Font;
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

int TCanvas::TextWidth(const QString& text) const {
    return QFontMetrics(RenderFont()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString&) const {
    return QFontMetrics(RenderFont()).height();
}

void TCanvas::DrawText(const QString& text, const TRect& rect, unsigned flags) {
    QImage& image = FTarget();
    if (image.isNull())
        return;
    AliasedPainter painter(image);
    painter.setFont(RenderFont());
    painter.setPen(ToQColor(Font.Color));
    painter.drawText(QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)),
                     static_cast<int>(AlignmentFor(flags) | Qt::TextSingleLine), text);
}

// The function captures this, so the bitmap must stay at its address; the deleted copy operations
// in the class see to that.
TBitmap::TBitmap() : FCanvas(std::make_unique<TCanvas>([this]() -> QImage& { return FImage; })) {}

// Paints the old picture at the top left of a new white image, so growing adds white and shrinking
// crops. Negative sizes count as 0. A zero side gives a null image, but the size is still
// remembered: on a new bitmap, SetWidth(10) leaves 10 by 0 with no pixels, and SetHeight(5) then
// makes it 10 by 5.
void TBitmap::Resize(int width, int height) {
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    QImage resized(FWidth, FHeight, QImage::Format_RGB32);
    resized.fill(Qt::white);
    if (!FImage.isNull() && !resized.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, FImage);
    }
    FImage = resized;
    FHasImage = true;
}

void TBitmap::SetWidth(int width) {
    Resize(width, FHeight);
}

void TBitmap::SetHeight(int height) {
    Resize(FWidth, height);
}

void TBitmap::Assign(const TBitmap& source) {
    FImage = source.FImage.copy();
    FWidth = source.FWidth;
    FHeight = source.FHeight;
    FHasImage = source.FHasImage;
}

void TBitmap::LoadFromImage(const QImage& image) {
    // RGB32 has no alpha channel, so the loaded picture is opaque from here on.
    FImage = image.convertToFormat(QImage::Format_RGB32);
    FWidth = FImage.width();
    FHeight = FImage.height();
    FHasImage = true;
}

} // namespace platform
