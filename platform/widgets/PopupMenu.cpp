/*
 * Shows a QMenu at a screen position and watches the application's focus window to close the menu
 * once the keyboard has left it.
 */
#include "platform/widgets/PopupMenu.h"

#include <QGuiApplication>
#include <QWindow>

namespace platform {

TPopupMenu::TPopupMenu(Component* owner) : Component(owner) {
    if (!qGuiApp)
        return;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &FMenu, [this](QWindow* focus) {
        QWindow* own = FMenu.windowHandle();
        if (focus == own) {
            FHadKeyboard = FMenu.isVisible();
            return;
        }
        const bool toSubmenu = focus && focus->type() == Qt::Popup;
        if (FHadKeyboard && !toSubmenu && FMenu.isVisible())
            FMenu.close();
        // Focus moving to a popup keeps the flag, so a later move from there to an ordinary window
        // still closes the menu.
        FHadKeyboard = FHadKeyboard && toSubmenu;
    });
}

void TPopupMenu::Popup(int x, int y) {
    if (OnPopup)
        OnPopup(this);
    FMenu.popup(QPoint(x, y));
}

} // namespace platform
