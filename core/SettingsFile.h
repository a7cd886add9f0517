#pragma once
#include <functional>
#include <string>

#include "core/Archive.h"

// The settings file form both programs share: a signature string, then the archived tree. A save
// writes "<file>.tmp", syncs it and renames it over the file, so a failed save leaves the old file
// as it was; before the first save after a damaged load, the damaged file is kept as "<file>.bad".
class SettingsFile {
public:
    using Fields = std::function<void(CArchive&)>;

    explicit SettingsFile(std::string path) : m_path(std::move(path)) {}

    // Writes the signature and then `fields`. False, with LastError, when anything fails.
    bool Save(const std::string& signature, const Fields& fields);
    // A missing file, or one whose signature differs or that holds nothing after it, is left
    // alone: true, nothing read. A damaged file: what `fields` read before the damage stays,
    // false with LastError, and the file is kept aside at the next save.
    bool Load(const std::string& signature, const Fields& fields);

    const std::string& Path() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }
    const std::string& LastError() const { return m_lastError; }
    bool LoadedDamagedFile() const { return m_damaged; }

private:
    std::string m_path;
    std::string m_lastError;
    bool m_damaged = false;
};
