#pragma once
#include <string>

#include "core/SettingsFile.h"
#include "core/SysData.h"

// Owns the one settings tree and the path of SysData.dat. UI thread only.
class CSysDataStore {
public:
    static constexpr const char* kSignature = "SysData Manager - StoreObject";

    // Builds the default tree; the file is program folder + "SysData.dat".
    CSysDataStore();
    // For tests and tools: a store over another file.
    explicit CSysDataStore(std::string filePath);
    virtual ~CSysDataStore() = default;
    CSysDataStore(const CSysDataStore&) = delete;
    CSysDataStore& operator=(const CSysDataStore&) = delete;

    // TRUE (true) saves the whole tree, FALSE loads it.
    // Save: written to a temporary file, synced, renamed over the file; false when anything fails,
    // and the old file is then left as it was. A damaged file is kept as "<file>.bad" when it is
    // loaded (again before the next save when that failed).
    // Load: a missing or empty file leaves the tree as it is and returns true; a file that does not
    // load whole (its signature included) keeps what was read before the damage and returns false.
    // The file is saved readable by its owner only, or with the stricter mode it already had.
    [[nodiscard]] bool SaveOrLoad(bool save);

    // Empties the strings the exit sequence must not leave in memory (credentials, folders).
    void ClearStrings();

    // Describes the last failure of SaveOrLoad ("" after a success), for the caller's log.
    const std::string& LastError() const { return m_file.LastError(); }
    bool LoadedDamagedFile() const { return m_file.LoadedDamagedFile(); }
    // Whether the damaged file is kept as "<file>.bad"; when not, KeepError says why.
    bool KeptDamagedFile() const { return m_file.KeptDamagedFile(); }
    const std::string& KeepError() const { return m_file.KeepError(); }
    const std::string& LoadError() const { return m_file.LoadError(); }  // "" when the load succeeded

    CSysData m_sysData;
    std::string m_strFilePath;

private:
    SettingsFile m_file;
};
