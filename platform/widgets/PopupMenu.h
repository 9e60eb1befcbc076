#pragma once

#include "platform/component/Component.h"

#include <QMenu>
#include <functional>

namespace platform {

// A popup menu component; its items are the actions of Menu().
class TPopupMenu : public Component {
public:
    explicit TPopupMenu(Component* owner);

    QMenu& Menu() { return FMenu; }

    // Opens the menu with its top-left corner at the screen position (x, y) and returns at once;
    // OnPopup runs first. A menu the desktop shows as a window of its own (Wayland, where a popup
    // hangs only from a window the user has just clicked) closes as soon as the keyboard goes to
    // something other than it or its submenus: it has no grab that would close it.
    void Popup(int x, int y);

    std::function<void(TPopupMenu* sender)> OnPopup;

private:
    QMenu FMenu;
    // Whether the menu, shown, has had the keyboard since it opened.
    bool FHadKeyboard = false;
};

} // namespace platform
