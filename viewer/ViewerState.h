#pragma once
#include <array>
#include <cstdint>

#include "viewer/ViewerMessages.h"

namespace kelview {

// The hub's state that its views read (and, for cycling, write), on the UI thread only.
struct ViewerState {
    bool connected = false;
    bool cycling = false;
    int64_t cycleStart = 0;
    int currentCamera = 0;
    std::array<int, kSlots> recording{};
};

}  // namespace kelview
