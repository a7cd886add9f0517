/*
 * Maps display slots to indexes in the camera list and carries running services across a reorder.
 * The list must already be in its new order when StopMoved runs; the caller then rebuilds the slot
 * map and hands the returned records to RestartMoved, which finds each camera's slot by its new
 * index.
 */
#include "engine/slots/SlotCameras.h"

#include <algorithm>

std::array<int, kSlotCount> SlotCameras::MapOf(const std::vector<CCameraData>& cameras) {
    std::array<int, kSlotCount> map;
    map.fill(-1);
    int next = 0;
    const int n = std::min<int>(static_cast<int>(cameras.size()), kSlotCount);
    for (int i = 0; i < n; ++i) {
        const CCameraData& c = cameras[static_cast<size_t>(i)];
        // A skipped camera uses up no slot: with cameras 0 and 2 usable and 1 disabled, the map
        // starts 0, 2.
        if (c.m_strType != "webcam" || c.m_strStatus != "Available" || c.m_bEnabled != 1) continue;
        map[static_cast<size_t>(next++)] = i;
    }
    return map;
}

const CCameraData* SlotCameras::CameraOf(int slot) const {
    if (!IsSlot(slot)) return nullptr;
    const int c = m_slotCamera[slot];
    if (c < 0 || c >= static_cast<int>(m_cameras.size())) return nullptr;
    return &m_cameras[static_cast<size_t>(c)];
}

std::string SlotCameras::NameOf(int slot) const {
    const CCameraData* camera = CameraOf(slot);
    return camera ? camera->m_strName : std::string();
}

void SlotCameras::StopServices(int slot) {
    for (Service s : {Service::Monitor, Service::Record, Service::PeriodVideo, Service::SchedulerVideo,
                      Service::MotionVideo, Service::Alert})
        if (m_host.running(slot, s)) m_host.stop(slot, s);
    m_host.forget(slot);
}

std::vector<SlotCameras::Moved> SlotCameras::StopMoved(const std::vector<int>& order) {
    std::vector<Moved> moved;
    if (order.size() != m_cameras.size()) return moved;
    // Inverts the order, from old index to new. Order {2, 0, 1} gives newIndex {1, 2, 0}, so a
    // slot that showed camera 0 now holds 1, the same camera at its new place.
    std::vector<int> newIndex(order.size(), -1);
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] >= 0 && order[i] < static_cast<int>(order.size()))
            newIndex[static_cast<size_t>(order[i])] = static_cast<int>(i);
    for (int& c : m_slotCamera)
        if (c >= 0 && c < static_cast<int>(newIndex.size())) c = newIndex[static_cast<size_t>(c)];
    const std::array<int, kSlotCount> next = MapOf(m_cameras);
    for (int s = 0; s < kSlotCount; ++s) {
        const int camera = m_slotCamera[s];
        if (camera < 0 || camera == next[static_cast<size_t>(s)]) continue;
        // The flags are read before StopServices ends what they report. Period, scheduler and
        // motion videos are stopped too but not noted, so RestartMoved does not start them.
        moved.push_back({camera, m_host.running(s, Service::Record), m_host.running(s, Service::Monitor),
                         m_host.running(s, Service::Alert)});
        StopServices(s);
    }
    return moved;
}

void SlotCameras::RestartMoved(const std::vector<Moved>& moved) {
    for (const Moved& m : moved) {
        const int* at = std::find(std::begin(m_slotCamera), std::end(m_slotCamera), m.camera);
        if (at == std::end(m_slotCamera)) continue;  // the camera is shown in no slot now
        const int slot = static_cast<int>(at - std::begin(m_slotCamera));
        if (m.monitoring) m_host.start(slot, Service::Monitor);
        if (m.recording) m_host.start(slot, Service::Record);
        if (m.alert) m_host.start(slot, Service::Alert);
    }
}
