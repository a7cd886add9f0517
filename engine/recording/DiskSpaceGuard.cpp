#include "engine/recording/DiskSpaceGuard.h"

#include <algorithm>
#include <utility>

bool DiskSpaceGuard::HasRoom(int64_t freeKB, int64_t minKB, int64_t bytesPerSecond) {
    if (freeKB < 0) return false;
    const int64_t needKB = std::max(kMinRoomKB, bytesPerSecond / 1024 * kRoomSeconds.count());
    return freeKB - std::max<int64_t>(minKB, 0) >= needKB;
}

void DiskSpaceGuard::Stop(const Stopped& stopped) {
    Forget(stopped.slot, stopped.purpose);
    m_stopped.push_back(stopped);
    m_nextTry = m_now() + kResumeInterval;
}

void DiskSpaceGuard::Forget(int slot, RecordPurpose purpose) {
    std::erase_if(m_stopped, [&](const Stopped& s) { return s.slot == slot && s.purpose == purpose; });
}

bool DiskSpaceGuard::Holds(int slot, RecordPurpose purpose) const {
    return std::any_of(m_stopped.begin(), m_stopped.end(),
                       [&](const Stopped& s) { return s.slot == slot && s.purpose == purpose; });
}

std::vector<DiskSpaceGuard::Stopped> DiskSpaceGuard::Resume(int64_t freeKB, int64_t minKB,
                                                            int64_t nowSeconds) {
    std::erase_if(m_stopped, [&](const Stopped& s) { return s.endsAt <= nowSeconds; });
    const auto now = m_now();
    if (m_stopped.empty() || now < m_nextTry) return {};
    m_nextTry = now + kResumeInterval;
    int64_t bytesPerSecond = 0;
    for (const Stopped& s : m_stopped) bytesPerSecond += s.bytesPerSecond;
    if (!HasRoom(freeKB, minKB, bytesPerSecond)) return {};
    return std::exchange(m_stopped, {});
}

bool DiskSpaceGuard::TakeNotice() {
    return !std::exchange(m_told, true);
}
