#include "engine/recording/RecordingFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

void RecordingFiles::Add(const std::string& path) {
    std::lock_guard lock(m_mutex);
    // A disk that keeps failing is tried under the same free name again and again.
    if (std::find(m_names.begin(), m_names.end(), path) == m_names.end()) m_names.push_back(path);
}

std::vector<std::string> RecordingFiles::Written() const {
    std::vector<std::string> names;
    {
        std::lock_guard lock(m_mutex);
        names = m_names;
    }
    // The first is the recording's file whatever became of it since; what a later name gave is
    // known from the disk alone.
    std::vector<std::string> written{names.front()};
    for (size_t i = 1; i < names.size(); ++i) {
        std::error_code ec;
        if (std::filesystem::exists(names[i], ec)) written.push_back(names[i]);
    }
    return written;
}
