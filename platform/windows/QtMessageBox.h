#pragma once

#include "platform/windows/MessageBox.h"

namespace platform {

// A QMessageBox with an OK button. It blocks only its caller: a local event loop runs until it is
// closed, and the program's other windows and menus stay usable meanwhile, as the box has no
// owner. Ctrl+C copies its caption, text and buttons.
class QtMessageBox : public MessageBoxService {
public:
    int MessageBox(HWND owner, const QString& text, const QString& caption, UINT flags) override;
};

} // namespace platform
