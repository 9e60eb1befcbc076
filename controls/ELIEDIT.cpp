/*
 * Builds a line edit that hosts a button and a thin separator as child widgets inside its own
 * frame. The constructor creates both and places them, and each later resize places them again
 * from the contents rectangle that the style reports. Mouse moves and entries measure against that
 * same rectangle to pick the cursor shape. Focus changes pass through a filter that leaves
 * selecting the text to this class, and button clicks are forwarded to the owner's handler.
 */
#include "controls/ELIEDIT.h"

#include "platform/rtl/Exceptions.h"
#include "platform/widgets/SingleLine.h"
#include "platform/widgets/SpeedButton.h"
#include "resources/Resources.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

constexpr int ButtonWidth = 15;
constexpr int SeparatorWidth = 1;
// The text cursor shows left of the button, the separator and one column more.
constexpr int ControlCursorColumns = ButtonWidth + SeparatorWidth + 1;

// A null image becomes an exception here, so constructing the edit fails when the button's picture
// can't be loaded.
QImage LoadGlyph(const QString& name) {
    const QImage bitmap = BitmapResource(name);
    if (bitmap.isNull())
        throw platform::Exception(QStringLiteral("Resource %1 not found").arg(name));
    return bitmap;
}

// Focus that arrives from the keyboard or from code, not from a click or a returning window.
bool IsEntry(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

} // namespace

TCustomEllipsisEdit::TCustomEllipsisEdit(platform::Component* owner, QWidget* parent)
    : QLineEdit(parent), platform::Component(owner) {
    platform::KeepSingleLine(*this);
    resize(150, 20);
    setTextMargins(0, 0, ButtonWidth, 0);
    // Without tracking, moves arrive only while a mouse button is held, and the cursor would not
    // change on the way from the text to the button.
    setMouseTracking(true);

    // Children are freed in creation order: the button first, then the separator.
    FEllipsisButton = new platform::TSpeedButton(this);
    FEllipsisButton->setObjectName(QStringLiteral("EllipsisButton"));
    FEllipsisButton->setFocusPolicy(Qt::NoFocus);
    FEllipsisButton->setCursor(Qt::ArrowCursor);
    FEllipsisButton->SetGlyph(LoadGlyph(QStringLiteral("ELIPSIS")));
    connect(FEllipsisButton, &platform::TSpeedButton::clicked, this, [this] { ButtonClick(); });

    FSeparatorShape = new QWidget(this);
    FSeparatorShape->setObjectName(QStringLiteral("SeparatorShape"));
    FSeparatorShape->setCursor(Qt::ArrowCursor);
    FSeparatorShape->setBackgroundRole(QPalette::Button);
    FSeparatorShape->setAutoFillBackground(true);

    // Qt delays the resize event of a widget not yet shown, so the first placement is done here.
    AlignChildren();
}

QRect TCustomEllipsisEdit::ClientRect() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    // This rectangle does not subtract the text margins, so the button can stand in the right
    // margin.
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
}

QString TCustomEllipsisEdit::EllipsisHint() const {
    return FEllipsisButton->toolTip();
}

void TCustomEllipsisEdit::SetEllipsisHint(const QString& value) {
    FEllipsisButton->setToolTip(value);
}

void TCustomEllipsisEdit::AlignChildren() {
    const QRect client = ClientRect();
    // QRect::right() is the last column inside, hence the + 1: with left 2 and width 146 it is
    // 147, the button starts at 133 and the separator at 132.
    const int buttonLeft = client.right() + 1 - ButtonWidth;
    FEllipsisButton->setGeometry(buttonLeft, client.top(), ButtonWidth, client.height());
    FSeparatorShape->setGeometry(buttonLeft - SeparatorWidth, client.top(), SeparatorWidth,
                                 client.height());
}

void TCustomEllipsisEdit::UpdateCursor(QPoint position) {
    if (Designing())
        return;
    const QRect client = ClientRect();
    // For a client width of 146 the limit is 129: offsets up to 128 show the I-beam, 129 and
    // beyond the arrow.
    const bool overText = position.x() - client.left() < client.width() - ControlCursorColumns;
    setCursor(overText ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void TCustomEllipsisEdit::ButtonClick() {
    // Calling an empty std::function would throw, so a click with no handler does nothing.
    if (OnEllipsisClick)
        OnEllipsisClick(this);
}

void TCustomEllipsisEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    AlignChildren();
}

void TCustomEllipsisEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        FEllipsisButton->setEnabled(isEnabled());
    QLineEdit::changeEvent(event);
}

void TCustomEllipsisEdit::focusInEvent(QFocusEvent* event) {
    // The base selects on some entries by itself; whether to select is decided here alone.
    QFocusEvent withoutSelection(event->type(),
                                 IsEntry(event->reason()) ? Qt::OtherFocusReason : event->reason());
    QLineEdit::focusInEvent(&withoutSelection);
    // Tests the original reason, since the copy's may have been replaced; a mouse click never
    // selects everything here.
    if (FAutoSelect && IsEntry(event->reason()))
        selectAll();
}

void TCustomEllipsisEdit::enterEvent(QEnterEvent* event) {
    QLineEdit::enterEvent(event);
    UpdateCursor(event->position().toPoint());
}

void TCustomEllipsisEdit::mouseMoveEvent(QMouseEvent* event) {
    QLineEdit::mouseMoveEvent(event);
    UpdateCursor(event->position().toPoint());
}
