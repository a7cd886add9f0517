/*
 * Each camera has its own queue, emptied from the front until a line's close is not done; a new
 * line and a finished close both lead to LogDue.
 */
#include "engine/recording/CameraLines.h"

void CameraLines::Log(const std::string& camera, std::shared_ptr<const FileClose> after, Line line) {
    m_lines[camera].push_back({after, std::move(line)});
    if (after) m_afterClose(after, [this, camera](int) { LogDue(camera); });
    LogDue(camera);
}

size_t CameraLines::Waiting(const std::string& camera) const {
    const auto it = m_lines.find(camera);
    return it == m_lines.end() ? 0 : it->second.size();
}

void CameraLines::LogDue(const std::string& camera) {
    const auto it = m_lines.find(camera);
    if (it == m_lines.end()) return;
    auto& lines = it->second;
    while (!lines.empty() && (!lines.front().after || lines.front().after->Done())) {
        m_log(lines.front().line(lines.front().after ? lines.front().after->Wait() : 0));
        lines.pop_front();
    }
    // Ends the use of `lines`, which refers into the erased entry.
    if (lines.empty()) m_lines.erase(it);
}
