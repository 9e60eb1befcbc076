/*
 * Packs colours into 32-bit integers and marks system colours by the top bit, so one TColor can
 * carry either a fixed colour or a palette index. Code that needs real channels goes through
 * ColorToRGB or ToQColor, which look up an index in the palette in force at that moment.
 */
#pragma once

#include <QColor>
#include <cstdint>

namespace platform {

// 0x00BBGGRR, or with the top bit set the index of a system colour.
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWhite = 0xFFFFFF;

// The index goes into the low byte, the part ColorToRGB reads back: SystemColor(15) is 0x8000000F.
inline constexpr TColor SystemColor(int index) {
    return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(index));
}
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);

// The top bit is the sign bit of int32_t, so a system colour is a negative number.
inline constexpr bool IsSystemColor(TColor color) {
    return color < 0;
}

// The plain 0x00BBGGRR value, system colours resolved from the application's palette.
TColor ColorToRGB(TColor color);
QColor ToQColor(TColor color);
// Red goes into the lowest byte and alpha is dropped: red 1, green 2, blue 3 gives 0x030201.
TColor FromQColor(const QColor& color);

} // namespace platform
