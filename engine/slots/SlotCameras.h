#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/CameraData.h"
#include "core/DisplaySlots.h"

// Which camera each display slot shows, and what a slot that loses its camera stops: a recording
// must not go on into one camera's file with another camera's frames. The slot map itself is the
// hub's (its views read it); this reads and rewrites it, and reports every stop and start through
// the host. UI thread.
class SlotCameras {
public:
    // What can run for a slot, in the order a slot stops them.
    enum class Service { Monitor, Record, PeriodVideo, SchedulerVideo, MotionVideo, Alert };
    struct Host {
        std::function<bool(int slot, Service service)> running;
        std::function<void(int slot, Service service)> stop;   // with its usual log line
        std::function<void(int slot, Service service)> start;  // Monitor, Record and Alert only
        // Drops what the slot holds for its old camera: pending delayed starts, cached seconds.
        std::function<void(int slot)> forget;
    };
    // What ran for a camera whose slot a new order took away, to start again in its new slot.
    struct Moved {
        int camera;  // index in the reordered list
        bool recording, monitoring, alert;
    };

    SlotCameras(int (&slotCamera)[kSlotCount], const std::vector<CCameraData>& cameras, Host host)
        : m_slotCamera(slotCamera), m_cameras(cameras), m_host(std::move(host)) {}
    SlotCameras(const SlotCameras&) = delete;
    SlotCameras& operator=(const SlotCameras&) = delete;

    // The slot map of a camera list: enabled, available local cameras in list order, from slot 0
    // without gaps; only the first kSlotCount cameras are looked at; -1 for the slots left over.
    static std::array<int, kSlotCount> MapOf(const std::vector<CCameraData>& cameras);

    // The camera the slot shows; null for an empty slot, a slot out of range, or an index the list
    // no longer holds.
    const CCameraData* CameraOf(int slot) const;
    // Its name; empty when there is none.
    std::string NameOf(int slot) const;

    // Ends everything that runs for the slot, then forgets what it holds for its camera.
    void StopServices(int slot);
    // The cameras were put in a new order (entry i = the old index of the camera now at i; any
    // other size is ignored). The map is renumbered to the new indexes, so the stops are said
    // under the right names, and each slot whose camera the new map changes stops its services.
    // Returns what those cameras ran.
    std::vector<Moved> StopMoved(const std::vector<int>& order);
    // After the map was rebuilt: starts again, in its new slot, what each moved camera ran.
    void RestartMoved(const std::vector<Moved>& moved);

private:
    int (&m_slotCamera)[kSlotCount];
    const std::vector<CCameraData>& m_cameras;
    Host m_host;
};
