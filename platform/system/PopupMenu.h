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
    // OnPopup runs first.
    void Popup(int x, int y);

    std::function<void(TPopupMenu* sender)> OnPopup;

private:
    QMenu FMenu;
};

} // namespace platform
