/*
 * Tracks one clip from Begin to Finish: which deliveries wait for it, when it is long enough for
 * them, and which files and deliveries stay readable after it ends.
 */
#include "engine/alerts/AlertClip.h"

#include <algorithm>

void AlertClip::Begin(ClipDelivery delivery, int64_t now, const std::string& fileName,
                      std::shared_ptr<const RecordingFiles> files) {
    m_recording = true;
    m_start = now;
    m_fileName = fileName;
    // A clip begun without a file list gets one made from its own name, so FinishedFiles is set
    // once it ends.
    m_files = files ? std::move(files) : std::make_shared<RecordingFiles>(fileName);
    m_pending = {};
    Add(delivery);
}

bool AlertClip::IsLongEnough(const CAlertType& settings, int64_t now) const {
    if (!m_recording) return false;
    const std::array<int64_t, 3> lengths = {settings.m_nClipSeconds, settings.m_nMailVideoSeconds,
                                            settings.m_nFtpVideoSeconds};
    int64_t longest = INT64_MIN;
    for (size_t i = 0; i < lengths.size(); ++i)
        if (m_pending[i]) longest = std::max(longest, lengths[i]);
    // With video at 10 seconds and FTP at 30 both pending, a clip begun at 100 is long enough at
    // 130; with nothing pending it never is.
    return longest != INT64_MIN && now - m_start >= longest;
}

std::vector<ClipDelivery> AlertClip::Finish(bool deliver) {
    std::vector<ClipDelivery> out;
    if (deliver)
        for (size_t i = 0; i < m_pending.size(); ++i)
            if (m_pending[i]) out.push_back(static_cast<ClipDelivery>(i));
    m_recording = false;
    m_pending = {};
    m_finishedName = m_fileName;
    m_finishedFiles = m_files;
    m_finishedDeliveries = out;
    return out;
}
