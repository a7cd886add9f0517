#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Archive.h"

// The settings file form both programs share: a signature string, then the archived tree. A save
// writes a temporary file beside it, syncs it and renames it over the file, so a failed save leaves
// the old file as it was. A damaged file is kept as "<file>.bad" from the bytes the load read, at the load
// and, when that fails, again before the next save; saving never needs the damaged file to be there.
class SettingsFile {
public:
    using Fields = std::function<void(CArchive&)>;

    explicit SettingsFile(std::string path) : m_path(std::move(path)) {}

    // Writes the signature and then `fields`. False, with LastError, when anything fails.
    [[nodiscard]] bool Save(const std::string& signature, const Fields& fields);
    // A missing or empty file: true, nothing read. A file that does not load whole (its signature
    // differs, nothing follows it, a record is cut or unreadable): what `fields` read before the
    // damage stays, false with LastError, and the file is kept aside at the next save. Saved files
    // are readable by their owner only (or keep a stricter mode the file already had).
    [[nodiscard]] bool Load(const std::string& signature, const Fields& fields);

    const std::string& Path() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }
    const std::string& LastError() const { return m_lastError; }
    // Why the last Load failed ("" when it did not); a later save leaves it.
    const std::string& LoadError() const { return m_loadError; }
    bool LoadedDamagedFile() const { return m_damaged; }
    // The damaged file is kept as "<file>.bad"; when not, KeepError says why.
    bool KeptDamagedFile() const { return m_kept; }
    const std::string& KeepError() const { return m_keepError; }

private:
    bool LoadFile(const std::string& signature, const Fields& fields);
    bool KeepDamaged();

    std::string m_path;
    std::string m_lastError;
    std::string m_loadError;
    bool m_damaged = false;
    bool m_kept = false;
    std::string m_keepError;
    bool m_damagedRead = false;  // m_damagedBytes holds the damaged file as loaded
    std::vector<uint8_t> m_damagedBytes;
};
