#pragma once

#include <QAbstractButton>
#include <QImage>

namespace platform {

// A button that shows only its glyph, at the glyph's own size and never resampled: its right
// columns on the button's right edge, centred from top to bottom, the glyph's bottom-left colour
// letting the face show through. Pressed, the face darkens; disabled, the glyph is greyed.
class TSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    void SetGlyph(const QImage& bitmap);
    // Where the glyph stands, in the button's coordinates.
    QRect GlyphRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FGlyph;
    QImage FDisabledGlyph;
};

} // namespace platform
