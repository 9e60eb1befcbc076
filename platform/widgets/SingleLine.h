#pragma once

#include <QValidator>

class QLineEdit;

namespace platform {

// Keeps an edit's text on one line, as a one-line edit control does: text that comes in with a
// line break (pasted, dropped, set by code) ends at its first break, and the rest of the line
// stays. A NUL character ends it too; neither could be stored as part of a value.
class TSingleLineValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

private:
    // The text last accepted; the part of a new text that differs from it is what came in.
    mutable QString FLast;
};

// Gives the edit that rule; call it before the edit gets its first text.
void KeepSingleLine(QLineEdit& edit);

} // namespace platform
