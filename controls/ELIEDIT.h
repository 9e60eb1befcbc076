#pragma once

#include "platform/component/Component.h"

#include <QLineEdit>
#include <QString>
#include <functional>

namespace platform {
class TSpeedButton;
}

// A one-line edit with a small "..." button at its right edge that fires OnEllipsisClick. A right
// text margin as wide as the button keeps the text from ever running under it.
class TCustomEllipsisEdit : public QLineEdit, public platform::Component {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(platform::Component* Sender)>;

    explicit TCustomEllipsisEdit(platform::Component* owner, QWidget* parent = nullptr);

    // The area inside the frame; the button and its separator stand at its right end.
    QRect ClientRect() const;

protected:
    QString EllipsisHint() const;
    void SetEllipsisHint(const QString& value);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }

    // Fired by a click on the button, with the edit (not the button) as Sender.
    TNotifyEvent OnEllipsisClick;

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void AlignChildren();
    void UpdateCursor(QPoint position);
    void ButtonClick();

    QWidget* FSeparatorShape = nullptr;
    platform::TSpeedButton* FEllipsisButton = nullptr;
    bool FAutoSelect = true;
};

// The ellipsis edit as forms use it.
class TEllipsisEdit : public TCustomEllipsisEdit {
    Q_OBJECT
public:
    using TCustomEllipsisEdit::TCustomEllipsisEdit;

    using TCustomEllipsisEdit::AutoSelect;
    using TCustomEllipsisEdit::EllipsisHint;
    using TCustomEllipsisEdit::OnEllipsisClick;
    using TCustomEllipsisEdit::SetAutoSelect;
    using TCustomEllipsisEdit::SetEllipsisHint;
};
