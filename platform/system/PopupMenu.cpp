/*
 * Opens the menu after OnPopup, so a handler can still change its items.
 */
#include "platform/system/PopupMenu.h"

namespace platform {

TPopupMenu::TPopupMenu(Component* owner) : Component(owner) {}

void TPopupMenu::Popup(int x, int y) {
    if (OnPopup)
        OnPopup(this);
    FMenu.popup(QPoint(x, y));
}

} // namespace platform
