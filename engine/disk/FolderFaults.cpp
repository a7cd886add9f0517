#include "engine/disk/FolderFaults.h"

#include "engine/disk/UnwritableFolderText.h"
#include "platform/app/FolderWritable.h"

bool FolderFaults::Writable(const std::string& folder, int& error) const {
    error = 0;
    return m_host.writable ? m_host.writable(folder, &error) : CanWriteFolder(folder, nullptr, &error);
}

bool FolderFaults::CheckWritable(const std::string& folder) {
    int error = 0;
    if (Writable(folder, error)) return true;
    const std::string text = UnwritableFolderText(m_host.title(), folder, error);
    m_host.log(text);
    m_logged.insert(folder);
    m_boxShown = true;
    m_host.box(text);
    return false;
}

bool FolderFaults::ReportWriteFailure(const std::string& folder) {
    int error = 0;
    if (folder.empty() || Writable(folder, error)) return false;  // the file's own failure
    const std::string text = UnwritableFolderText(m_host.title(), folder, error);
    LogOnce(folder, text);
    // A folder that turned read-only fails every snapshot and recording from now on: said once,
    // with no box at all while leaving, when nobody could read it.
    if (IsWriteRefused(error) && !m_boxShown && !m_host.exiting()) {
        m_boxShown = true;
        m_host.notice(text);
    }
    return true;
}

void FolderFaults::LogOnce(const std::string& folder, const std::string& text) {
    if (m_logged.insert(folder).second) m_host.log(text);
}
