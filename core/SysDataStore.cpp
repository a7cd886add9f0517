/*
 * Saves and loads the settings tree by handing its Fields walk to the settings file, so both
 * directions share one field order.
 */
#include "core/SysDataStore.h"

#include "core/AppPath.h"

CSysDataStore::CSysDataStore() : CSysDataStore(GetAppPath(2)) {}

CSysDataStore::CSysDataStore(std::string filePath)
    : m_strFilePath(std::move(filePath)), m_file(m_strFilePath) {}

bool CSysDataStore::SaveOrLoad(bool save) {
    // m_strFilePath is public, so a path changed by a caller takes effect here.
    m_file.SetPath(m_strFilePath);
    auto fields = [this](CArchive& ar) { m_sysData.Fields(ar); };
    return save ? m_file.Save(kSignature, fields) : m_file.Load(kSignature, fields);
}

void CSysDataStore::ClearStrings() {
    m_sysData.ClearStrings();
}
