#pragma once
#include "core/Archive.h"

// The remote-monitoring record. Its fields arrive with the records' own work; until then it archives nothing.
class CRemoteMonitorData {
public:
    // Smallest archived size of one record, used to refuse impossible list counts.
    static constexpr size_t kMinArchivedBytes = 1;

    CRemoteMonitorData() { ArchiveDefaults d; Fields(d); }

    template <class V>
    void Fields(V&) {}
};
