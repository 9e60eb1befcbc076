/*
 * Passes a message box request to whichever service is installed at the time of the call and
 * returns its answer.
 */
#include "platform/windows/MessageBox.h"

#include "platform/services/Services.h"

namespace platform {

int MessageBoxA(HWND owner, const QString& text, const QString& caption, UINT flags) {
    MessageBoxService* service = CurrentServices().MessageBoxes;
    return service ? service->MessageBox(owner, text, caption, flags) : 0;
}

} // namespace platform
