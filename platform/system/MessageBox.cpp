/*
 * Hands each message box to the installed service and returns its answer; without a service
 * nothing is shown and the answer is 0.
 */
#include "platform/system/MessageBox.h"

namespace platform {

namespace {

MessageBoxService* currentService = nullptr;

} // namespace

void SetMessageBoxService(MessageBoxService* service) {
    currentService = service;
}

int MessageBoxA(HWND owner, const QString& text, const QString& caption, UINT flags) {
    return currentService ? currentService->MessageBox(owner, text, caption, flags) : 0;
}

} // namespace platform
