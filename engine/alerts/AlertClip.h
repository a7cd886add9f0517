#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/AlertType.h"
#include "engine/recording/RecordingFiles.h"

// What a finished alert clip is for.
enum class ClipDelivery : int { Video = 0, Email, Ftp };

// One purpose's alert clip of one slot (the period, scheduler or motion bank). A clip is opened
// once: a start while it records only adds its delivery, and the clip then runs until the longest
// length its deliveries ask for; when it ends every delivery gets its files (more than one when the
// recording went on in a new file). The bank keeps the files of its last finished clip. A value;
// UI thread.
class AlertClip {
public:
    bool Recording() const { return m_recording; }
    // Starts a clip into `fileName` for `delivery` at `now`; `files` follows the files its
    // recording goes on in (none: the clip's one file).
    void Begin(ClipDelivery delivery, int64_t now, const std::string& fileName,
               std::shared_ptr<const RecordingFiles> files = nullptr);
    // Adds a delivery to the running clip.
    void Add(ClipDelivery delivery) { m_pending[Index(delivery)] = true; }
    bool IsPending(ClipDelivery delivery) const { return m_pending[Index(delivery)]; }
    // Whether the running clip is as long as its longest delivery asks (video: the clip length,
    // e-mail and FTP their own lengths), measured from its start to `now`.
    bool IsLongEnough(const CAlertType& settings, int64_t now) const;
    // Ends the clip: its deliveries in the order video, e-mail, FTP, and its file name kept as the
    // finished clip's. `deliver` false drops the deliveries (the services were stopped).
    std::vector<ClipDelivery> Finish(bool deliver);

    // When the running clip began (wall-clock seconds).
    int64_t Start() const { return m_start; }
    const std::string& FileName() const { return m_fileName; }
    const std::string& FinishedName() const { return m_finishedName; }
    // The files of the last finished clip (its recording's once finished); null before one.
    const std::shared_ptr<const RecordingFiles>& FinishedFiles() const { return m_finishedFiles; }
    // The deliveries the last finished clip was made for (none when it was dropped).
    const std::vector<ClipDelivery>& FinishedDeliveries() const { return m_finishedDeliveries; }

private:
    static size_t Index(ClipDelivery d) { return static_cast<size_t>(d); }
    bool m_recording = false;
    int64_t m_start = 0;
    std::string m_fileName;
    std::string m_finishedName;
    std::shared_ptr<const RecordingFiles> m_files, m_finishedFiles;
    std::vector<ClipDelivery> m_finishedDeliveries;
    std::array<bool, 3> m_pending{};
};
