#pragma once

#include "platform/messages/Messages.h"

#include <QString>

namespace platform {

// An OK button and no icon.
inline constexpr UINT MB_OK = 0;
// The answer of the OK button; 0 when no box could be shown.
inline constexpr int IDOK = 1;

// Where message boxes are shown: the desktop, or a double that records them and answers.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows the box and returns the button the user chose once it is closed.
    virtual int MessageBox(HWND owner, const QString& text, const QString& caption, UINT flags) = 0;
};

// MessageBoxA asks the service installed (Services::MessageBoxes); without one no box is shown
// and the answer is 0.

int MessageBoxA(HWND owner, const QString& text, const QString& caption, UINT flags);

} // namespace platform
