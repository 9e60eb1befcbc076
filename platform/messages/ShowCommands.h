#pragma once

namespace platform {

// How a window or a started program is to be shown.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

} // namespace platform
