#include "viewer/SysDataStore.h"

#include <cstdio>

#include "core/AppPath.h"

namespace kelview {

CSysDataStore::CSysDataStore() : CSysDataStore(GetAppPath(2)) {}

CSysDataStore::CSysDataStore(std::string filePath)
    : m_strFilePath(std::move(filePath)), m_file(m_strFilePath) {}

int CSysDataStore::SaveOrLoad(int save) {
    m_file.SetPath(m_strFilePath);
    auto fields = [this](CArchive& ar) { m_sysData.Fields(ar); };
    // kelview has no log file: its log is standard error, in the lines kelvane's log uses.
    if (save && !m_file.Save(kSignature, fields)) {
        std::fprintf(stderr, "kelview: Failed to save the settings file:%s (%s)\n", m_strFilePath.c_str(),
                     LastError().c_str());
        return 0;
    }
    if (!save && !m_file.Load(kSignature, fields)) {
        std::fprintf(stderr, "kelview: Loading the settings failed: %s\n", LastError().c_str());
        return 0;
    }
    return 1;
}

}  // namespace kelview
