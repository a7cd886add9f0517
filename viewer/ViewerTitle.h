#pragma once

namespace kelview {

// The viewer's product title: window titles, the tray tip and the autostart entry's name.
inline constexpr const char* kViewerTitle = "Lookwright Remote Client";

}  // namespace kelview
