/*
 * Lends out the xcb connection that Qt opened and keeps owning, so callers must not disconnect it.
 */
#include "platform/tray/X11Display.h"

#include <QGuiApplication>

namespace platform {

xcb_connection_t* OwnX11Connection() {
    if (!qGuiApp || QGuiApplication::platformName() != QStringLiteral("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace platform
