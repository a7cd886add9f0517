/*
 * Fills a new record with its archive defaults plus a home folder, and picks the address out of
 * active filter entries.
 */
#include "core/RemoteMonitorData.h"

#include <charconv>

#include "core/AppPath.h"

CRemoteMonitorData::CRemoteMonitorData() {
    ArchiveDefaults d;
    Fields(d);
    m_strHomeDir = GetAppPath(1);
}

std::optional<std::string> CRemoteMonitorData::ActiveFilterAddress(const std::string& entry) {
    const size_t bar = entry.find('|');
    if (bar == std::string::npos) return std::nullopt;
    int state = 0;
    const auto [end, ec] = std::from_chars(entry.data(), entry.data() + bar, state);
    // The number must fill all the text before the bar: "01|x" gives "x", "1 |x" and "|x" give
    // none.
    if (ec != std::errc() || end != entry.data() + bar || state != 1) return std::nullopt;
    return entry.substr(bar + 1);
}
