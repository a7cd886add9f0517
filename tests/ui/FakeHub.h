#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/SysDataStore.h"
#include "ui/hub/HubMessages.h"
#include "ui/hub/HubState.h"
#include "ui/views/ViewBase.h"

// The hub as a view sees it: its per-slot state and a send that records every command. By default
// it answers like the hub when every service works (a start sets the slot's flag, a stop clears it,
// both answer 0); a test sets `answer` to answer otherwise, and `during` to look at the view while
// the command is on its way.
struct FakeHub {
    struct Call {
        uint32_t message;
        uint64_t wParam;
        int64_t lParam;
        bool operator==(const Call&) const = default;
    };

    HubSlotState state;
    // Never saved; the views read the settings from it.
    std::shared_ptr<CSysDataStore> store = std::make_shared<CSysDataStore>(std::string());
    std::vector<Call> calls;
    std::function<int64_t(const Call&)> answer;
    std::function<void(const Call&)> during;

    // Cameras 0..n-1 in slots 0..n-1.
    void Cameras(int n) {
        for (int s = 0; s < kSlotCount; ++s) state.slotCamera[s] = s < n ? s : -1;
        state.availableCameras = n;
    }

    HubLink Link() {
        HubLink link;
        link.send = [this](uint32_t m, uint64_t w, int64_t l) {
            const Call call{m, w, l};
            calls.push_back(call);
            if (during) during(call);
            return answer ? answer(call) : Serve(call);
        };
        link.state = &state;
        link.store = store.get();
        link.countAvailableCameras = [this] { return state.availableCameras; };
        return link;
    }

    int64_t Serve(const Call& c) {
        if (!IsSlot(c.lParam)) return kHubRefused;
        const auto s = static_cast<size_t>(c.lParam);
        switch (c.message) {
            case UWM_START_RECORD:
                state.slotRecording[s] = 1;
                break;
            case UWM_STOP_RECORD:
                state.slotRecording[s] = 0;
                break;
            case UWM_START_ALERT:
                state.slotAlertOn[s] = 1;
                break;
            case UWM_STOP_ALERT:
                state.slotAlertOn[s] = 0;
                break;
            case UWM_START_MONITOR:
                state.slotMonitoring[s] = 1;
                break;
            case UWM_STOP_MONITOR:
                state.slotMonitoring[s] = 0;
                break;
            default:
                break;
        }
        return kHubDone;
    }
};
