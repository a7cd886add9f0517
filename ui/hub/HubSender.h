#pragma once
#include <cstdint>
#include <functional>

// How a dialog the hub opens sends it a private message (HubMessages.h) and gets the result back.
// Called on the UI thread.
using HubSender = std::function<int64_t(uint32_t message, uint64_t wParam, int64_t lParam)>;
