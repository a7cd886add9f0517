#pragma once
#include <string>

#include "core/SettingsFile.h"
#include "viewer/SysData.h"

namespace kelview {

// Owns the viewer's one settings tree and the path of its "SysData.dat". UI thread only.
class CSysDataStore {
public:
    static constexpr const char* kSignature = "SysData Manager - StoreObject";

    // Builds the default tree; the file is program folder + "SysData.dat".
    CSysDataStore();
    explicit CSysDataStore(std::string filePath);
    CSysDataStore(const CSysDataStore&) = delete;
    CSysDataStore& operator=(const CSysDataStore&) = delete;

    // Nonzero saves, zero loads.
    // Save: written to a temporary file, synced and renamed over the file; 0 when anything fails, the
    // old file then left as it was. Before the first save after a damaged load the damaged file is
    // kept as "<file>.bad".
    // Load: a missing or empty file leaves the tree as it is and gives 1; a file that does not load
    // whole (its signature included) keeps what was read before the damage and gives 0.
    // A failure of either is told on standard error with LastError().
    int SaveOrLoad(int save);

    const std::string& LastError() const { return m_file.LastError(); }

    CSysData m_sysData;
    std::string m_strFilePath;

private:
    SettingsFile m_file;
};

}  // namespace kelview
