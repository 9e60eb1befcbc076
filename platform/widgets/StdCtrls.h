#pragma once

#include "platform/component/Component.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Icon.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QWidget>
#include <functional>

namespace platform {

using TNotifyEvent = std::function<void(Component* Sender)>;

// The form whose stored layout is being built, while LoadingFormScope lives; the controls the
// layout code creates become its components.
Component* LoadingForm();

class LoadingFormScope {
public:
    explicit LoadingFormScope(Component* form);
    ~LoadingFormScope();
    LoadingFormScope(const LoadingFormScope&) = delete;
    LoadingFormScope& operator=(const LoadingFormScope&) = delete;

private:
    Component* FPrevious;
};

// A control as the layout code makes it: from its parent widget alone, owned by the form being
// loaded.
template <class Control> class TOnForm : public Control {
public:
    explicit TOnForm(QWidget* parent = nullptr) : Control(LoadingForm(), parent) {}
};

// The width the text takes in font: its advance or its ink, whichever reaches further, so no
// pixel of it is cut.
int CaptionWidth(const QFont& font, const QString& text);

// The background colour of an edit field as a colour value; clWindow until one is set.
TColor ControlColor(const QWidget& control);
void SetControlColor(QWidget& control, TColor color);

// A Qt widget that is also a component of its form.
template <class Widget> class TControl : public Widget, public Component {
public:
    TControl(Component* owner, QWidget* parent) : Widget(parent), Component(owner) {}
};

class TButton : public TControl<QPushButton> {
    Q_OBJECT
public:
    TButton(Component* owner, QWidget* parent);
    TNotifyEvent OnClick;
};

// A button with a glyph beside its caption.
class TBitBtn : public TButton {
    Q_OBJECT
public:
    using TButton::TButton;
    // Shows bitmap with its bottom-left pixel's colour transparent.
    void SetGlyph(const QImage& bitmap);
};

// Setting Checked to a new value runs OnClick at once, as a click of the user does.
class TCheckBox : public TControl<QCheckBox> {
    Q_OBJECT
public:
    TCheckBox(Component* owner, QWidget* parent);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }
    // The caption's first run of blanks is a gap for cover, a control standing over the box
    // (a sibling): as drawn, the gap widens until the rest of the caption starts right of cover,
    // whatever the font's blank width. The caption itself stays as it is.
    void ClearGapFor(const QWidget& cover);
    // The caption as the box draws it.
    QString ShownCaption() const;
    TNotifyEvent OnClick;

protected:
    // Drawn and clicked with the caption as shown, its gap widened.
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QStyleOptionButton ShownOption() const;

    QPointer<const QWidget> FGapCover;
};

// A one-line edit: a line break that comes in ends the line (SingleLine.h).
class TEdit : public TControl<QLineEdit> {
    Q_OBJECT
public:
    TEdit(Component* owner, QWidget* parent);
    TNotifyEvent OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A label sizes itself to its caption in its own font, its top-left corner staying where it is:
// the caption's width and the font's line height. It does so when its font changes and when
// AdjustBounds is called after its caption was set.
class TLabel : public TControl<QLabel> {
    Q_OBJECT
public:
    using TControl::TControl;
    void AdjustBounds();

protected:
    void changeEvent(QEvent* event) override;
};

// A picture on the form; SetPictureIcon shows a copy of the icon as it is now.
class TImage : public TControl<QLabel> {
    Q_OBJECT
public:
    using TControl::TControl;
    void SetPictureIcon(const TIcon& icon);
};

// A rectangle with a black outline, filled with its brush colour.
class TShape : public TControl<QWidget> {
    Q_OBJECT
public:
    using TControl::TControl;
    TColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor FBrushColor = clWhite;
};

class TPageControl : public TControl<QTabWidget> {
    Q_OBJECT
public:
    using TControl::TControl;
};

class TTabSheet : public TControl<QWidget> {
    Q_OBJECT
public:
    using TControl::TControl;
};

} // namespace platform
