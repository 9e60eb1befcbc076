#include "platform/graphics/Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {

namespace {

struct PaletteEntry {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Where each system colour lives in the desktop's palette.
PaletteEntry PaletteEntryFor(int index) {
    using P = QPalette;
    switch (index) {
    case 1:  // desktop
    case 12: // application workspace
        return {P::Active, P::Dark};
    case 2:  // active caption
    case 13: // highlight
        return {P::Active, P::Highlight};
    case 3: // inactive caption
        return {P::Inactive, P::Highlight};
    case 5: // window
        return {P::Active, P::Base};
    case 6:  // window frame
    case 21: // 3D dark shadow
        return {P::Active, P::Shadow};
    case 7: // menu text
    case 8: // window text
        return {P::Active, P::WindowText};
    case 9:  // caption text
    case 14: // highlight text
        return {P::Active, P::HighlightedText};
    case 16: // button shadow
        return {P::Active, P::Dark};
    case 17: // grey text
        return {P::Disabled, P::WindowText};
    case 18: // button text
        return {P::Active, P::ButtonText};
    case 19: // inactive caption text
        return {P::Inactive, P::HighlightedText};
    case 20: // button highlight
        return {P::Active, P::Light};
    case 22: // 3D light
        return {P::Active, P::Midlight};
    case 23: // tooltip text
        return {P::Active, P::ToolTipText};
    case 24: // tooltip background
        return {P::Active, P::ToolTipBase};
    case 15: // button face
        return {P::Active, P::Button};
    default: // scroll bar, menu, borders
        return {P::Active, P::Window};
    }
}

QPalette CurrentPalette() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                        : QPalette();
}

} // namespace

TColor FromQColor(const QColor& color) {
    return static_cast<TColor>(static_cast<uint32_t>(color.red()) |
                               static_cast<uint32_t>(color.green()) << 8 |
                               static_cast<uint32_t>(color.blue()) << 16);
}

TColor ColorToRGB(TColor color) {
    if (!IsSystemColor(color))
        return color & 0x00FFFFFF;
    const PaletteEntry entry = PaletteEntryFor(color & 0xFF);
    return FromQColor(CurrentPalette().color(entry.group, entry.role));
}

QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

} // namespace platform
