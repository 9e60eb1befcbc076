#include "platform/widgets/PopupMenu.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Gives the keyboard to the window, as the desktop does, and lets everyone hear of it.
void GiveKeyboard(QWindow& window) {
    window.requestActivate();
    QCoreApplication::processEvents();
}

// A menu that had the keyboard, as a Wayland desktop's window of its own does, closes when the
// keyboard goes elsewhere; a submenu taking it leaves the menu open.
TEST(PopupMenu, HavingHadTheKeyboardItClosesWhenTheKeyboardGoesElsewhere) {
    TPopupMenu menu(nullptr);
    QMenu* submenu = menu.Menu().addMenu(QStringLiteral("sub"));
    submenu->addAction(QStringLiteral("item"));
    QWidget other;
    other.show();

    menu.Popup(10, 10);
    ASSERT_TRUE(menu.Menu().isVisible());
    GiveKeyboard(*menu.Menu().windowHandle());
    ASSERT_EQ(QGuiApplication::focusWindow(), menu.Menu().windowHandle());
    submenu->popup(QPoint(60, 10));
    GiveKeyboard(*submenu->windowHandle());
    EXPECT_TRUE(menu.Menu().isVisible());
    GiveKeyboard(*other.windowHandle());
    EXPECT_FALSE(menu.Menu().isVisible());
    submenu->close();
}

} // namespace
