#pragma once
#include "core/Archive.h"

// The backup record. Its fields arrive with the records' own work; until then it archives nothing.
class CBackupSetData {
public:
    // Smallest archived size of one record, used to refuse impossible list counts.
    static constexpr size_t kMinArchivedBytes = 1;

    CBackupSetData() { ArchiveDefaults d; Fields(d); }

    template <class V>
    void Fields(V&) {}
};
