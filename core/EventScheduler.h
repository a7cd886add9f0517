#pragma once
#include <string>
#include <vector>

#include "core/Archive.h"
#include "core/ArchiveStringClearer.h"

// An archivable list of scheduler entries. Nothing builds one and the settings file holds none;
// it keeps its archive form so an archive that names it can still be read.
class CEventScheduler {
public:
    static constexpr size_t kMinArchivedBytes = 4;

    void ClearStrings() {
        ArchiveStringClearer c;
        Fields(c);
    }

    template <class V>
    void Fields(V& v) {
        v.StrList(m_entries);
    }

    std::vector<std::string> m_entries;
};
