/*
 * Builds form controls on Qt widgets: Qt's signals and events end in the handlers the program
 * sets, and some controls paint themselves. Layout code holds a LoadingFormScope while it creates
 * controls, and LoadingForm() gives them their owner meanwhile. The check box works out its shown
 * caption afresh for painting and for hit testing, so the area that reacts to a click matches what
 * is drawn.
 */
#include "platform/widgets/StdCtrls.h"

#include "platform/graphics/Graphics.h"
#include "platform/widgets/SingleLine.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

Component* loadingForm = nullptr;
// Where a control keeps its colour value, system colours unresolved.
constexpr const char* ColorProperty = "Color";

} // namespace

Component* LoadingForm() {
    return loadingForm;
}

// Remembering the previous form lets scopes nest; they must end in reverse order of their start,
// as local variables do.
LoadingFormScope::LoadingFormScope(Component* form) : FPrevious(loadingForm) {
    loadingForm = form;
}

LoadingFormScope::~LoadingFormScope() {
    loadingForm = FPrevious;
}

int CaptionWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    // The ink's right edge is measured from the text's origin, so a slanted last letter can reach
    // past the advance. An advance of 40.2 with ink to 41.5 gives 42.
    const qreal inkRight = text.isEmpty() ? 0 : metrics.boundingRect(text).right();
    return static_cast<int>(std::ceil(std::max(metrics.horizontalAdvance(text), inkRight)));
}

TColor ControlColor(const QWidget& control) {
    const QVariant color = control.property(ColorProperty);
    return color.isValid() ? static_cast<TColor>(color.toInt()) : clWindow;
}

void SetControlColor(QWidget& control, TColor color) {
    // The palette receives only the resolved colour, so the property is what lets ControlColor
    // return the value as it was set.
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
    const QImage glyph = TransparentGround(bitmap);
    // One picture for each whole screen scale, every glyph pixel a solid block of screen pixels:
    // the icon is never blended up from the small one.
    QIcon icon;
    for (int scale = 1; scale <= 4; ++scale) {
        QPixmap pixmap = QPixmap::fromImage(
            glyph.scaled(glyph.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        // A 16x16 glyph at scale 2 has 32x32 pixels but still measures 16x16 points, so QIcon can
        // pick it for a screen of that ratio without enlarging the button's icon.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    setIcon(icon);
    setIconSize(bitmap.size());
}

TCheckBox::TCheckBox(Component* owner, QWidget* parent) : TControl(owner, parent) {
    connect(this, &QCheckBox::toggled, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TCheckBox::ClearGapFor(const QWidget& cover) {
    FGapCover = &cover;
    update();
}

QString TCheckBox::ShownCaption() const {
    QString caption = text();
    // The end of the first run of two blanks or more.
    qsizetype gapEnd = caption.indexOf(QLatin1String("  "));
    if (!FGapCover || gapEnd < 0)
        return caption;
    // gapEnd starts at the run's first blank and stops just past its last one, where the extra
    // blanks go in.
    while (gapEnd < caption.size() && caption[gapEnd] == u' ')
        ++gapEnd;
    // The caption is drawn from the left of the box's contents, in the box's font.
    QStyleOptionButton option;
    initStyleOption(&option);
    // x() turns the box's own coordinate into the parent's, the system in which the sibling
    // cover's geometry() is given.
    const int captionLeft =
        x() + style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).left();
    const QFontMetricsF metrics(font());
    const qreal blank = metrics.horizontalAdvance(u' ');
    constexpr int Spacing = 2;
    // QRect::right() is the last column inside, hence the 1. With the cover's right() at 99, the
    // rest must start at 102; if the gap ends at 90.5, then 11.5 is missing, and blanks 4 wide
    // make that 3 more, rounded up.
    const qreal missing = FGapCover->geometry().right() + 1 + Spacing -
                          (captionLeft + metrics.horizontalAdvance(caption.left(gapEnd)));
    // Nothing is inserted when the gap already reaches far enough, and a font with a zero-width
    // blank must not become a divisor.
    if (missing > 0 && blank > 0)
        caption.insert(gapEnd, QString(static_cast<qsizetype>(std::ceil(missing / blank)), u' '));
    return caption;
}

QStyleOptionButton TCheckBox::ShownOption() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = ShownCaption();
    return option;
}

void TCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_CheckBox, ShownOption());
}

bool TCheckBox::hitButton(const QPoint& pos) const {
    const QStyleOptionButton option = ShownOption();
    return style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, this).contains(pos);
}

void TLabel::AdjustBounds() {
    resize(CaptionWidth(font(), text()), fontMetrics().height());
}

void TLabel::changeEvent(QEvent* event) {
    TControl::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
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
    // A one-pixel pen draws its right and bottom lines one pixel beyond the rectangle's size, so
    // without the shrink they would fall outside the widget and be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TEdit::TEdit(Component* owner, QWidget* parent) : TControl(owner, parent) {
    KeepSingleLine(*this);
}

void TEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    // The line edit handles the double click first, so the word it selects is already selected
    // when OnDblClick runs.
    TControl::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(this);
}

} // namespace platform
