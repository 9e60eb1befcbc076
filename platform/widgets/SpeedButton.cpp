#include "platform/widgets/SpeedButton.h"

#include "platform/graphics/Graphics.h"

#include <QPainter>

namespace platform {

TSpeedButton::TSpeedButton(QWidget* parent) : QAbstractButton(parent) {}

void TSpeedButton::SetGlyph(const QImage& bitmap) {
    FGlyph = TransparentGround(bitmap).convertToFormat(QImage::Format_ARGB32);
    // Greyed: every shown pixel in the disabled text colour.
    FDisabledGlyph = FGlyph;
    const QRgb grey = palette().color(QPalette::Disabled, QPalette::ButtonText).rgb() & RGB_MASK;
    for (int y = 0; y < FDisabledGlyph.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FDisabledGlyph.scanLine(y));
        for (int x = 0; x < FDisabledGlyph.width(); ++x)
            if (qAlpha(line[x]) != 0)
                line[x] = grey | 0xFF000000;
    }
    update();
}

QRect TSpeedButton::GlyphRect() const {
    return {width() - FGlyph.width(), (height() - FGlyph.height()) / 2, FGlyph.width(),
            FGlyph.height()};
}

QSize TSpeedButton::sizeHint() const {
    return FGlyph.size();
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(isDown() ? QPalette::Mid : QPalette::Button));
    // On a screen with more pixels than points each glyph pixel becomes a solid block of them,
    // never a blend of its neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(GlyphRect(), isEnabled() ? FGlyph : FDisabledGlyph);
}

} // namespace platform
