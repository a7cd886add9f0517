#pragma once
#include "core/Archive.h"

// The remote-control record. Its fields arrive with the records' own work; until then it archives nothing.
class CRemoteCtrlData {
public:
    // Smallest archived size of one record, used to refuse impossible list counts.
    static constexpr size_t kMinArchivedBytes = 1;

    CRemoteCtrlData() { ArchiveDefaults d; Fields(d); }

    template <class V>
    void Fields(V&) {}
};
