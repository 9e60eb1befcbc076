/*
 * Provides small form controls that pass Qt's signals and events on to single handler fields, with
 * helpers for colours and transparent pictures. A control's colour is kept in a dynamic property
 * beside its palette, because the palette holds only the resolved colour. The form being loaded is
 * one value for the whole program, set and put back by LoadingFormScope.
 */
#include "app/StdCtrls.h"

#include "controls/SingleLine.h"

#include <QMouseEvent>
#include <QPainter>

using namespace platform;

namespace {

Component* loadingForm = nullptr;
// Where a control keeps its colour value, system colours unresolved.
constexpr const char* ColorProperty = "Color";

} // namespace

Component* LoadingForm() {
    return loadingForm;
}

// Scopes may nest: each remembers the form that was current before it, so they must end in the
// reverse order of their creation.
LoadingFormScope::LoadingFormScope(Component* form) : FPrevious(loadingForm) {
    loadingForm = form;
}

LoadingFormScope::~LoadingFormScope() {
    loadingForm = FPrevious;
}

QImage TransparentWhere(const QImage& picture, const QColor& color) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out of the comparison; a match becomes 0, which is fully transparent.
    const QRgb key = color.rgb() & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & RGB_MASK) == key)
                line[x] = 0;
    }
    return image;
}

TColor ControlColor(const QWidget& control) {
    const QVariant color = control.property(ColorProperty);
    return color.isValid() ? static_cast<TColor>(color.toInt()) : clWindow;
}

void SetControlColor(QWidget& control, TColor color) {
    control.setProperty(ColorProperty, color);
    QPalette palette = control.palette();
    palette.setColor(QPalette::Base, ToQColor(color));
    control.setPalette(palette);
}

TButton::TButton(Component* owner, QWidget* parent) : TControl(owner, parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TBitBtn::SetGlyph(const QImage& bitmap) {
    // The bottom left pixel names the colour to be made transparent.
    setIcon(
        QPixmap::fromImage(TransparentWhere(bitmap, bitmap.pixelColor(0, bitmap.height() - 1))));
    setIconSize(bitmap.size());
}

TCheckBox::TCheckBox(Component* owner, QWidget* parent) : TControl(owner, parent) {
    // Unlike clicked, toggled also fires when code changes the state.
    connect(this, &QCheckBox::toggled, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TImage::SetPictureIcon(const TIcon& icon) {
    setPixmap(QPixmap::fromImage(icon.Image()));
}

void TShape::SetBrushColor(TColor value) {
    FBrushColor = value;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(ToQColor(FBrushColor));
    // The outline falls one pixel beyond a rectangle's right and bottom edge, hence the smaller
    // one.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TEdit::TEdit(Component* owner, QWidget* parent) : TControl(owner, parent) {
    KeepSingleLine(*this);
}

void TEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    TControl::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(this);
}
