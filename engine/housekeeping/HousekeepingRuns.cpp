#include "engine/housekeeping/HousekeepingRuns.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

#include "core/HelperFunc.h"

namespace {
// Videos, then snapshots: the folder and the extension retention and backup work on.
constexpr const char* kVideoExtension = ".avi";
constexpr const char* kSnapshotExtension = ".jpg";

// One spelling of a path, so a writer's file and the same file found in its folder compare equal.
std::string SamePath(const std::string& path) {
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

// Whether `files` name `path`; names are compared before the spelling, which costs system calls.
bool HoldsFile(const std::vector<std::string>& files, const std::string& path) {
    const auto name = std::filesystem::path(path).filename();
    for (const std::string& file : files)
        if (std::filesystem::path(file).filename() == name && SamePath(file) == SamePath(path)) return true;
    return false;
}
}  // namespace

HousekeepingRuns::HousekeepingRuns(Host host, FileRetention::FreeSpace freeSpace, Now now)
    : m_host(std::move(host)),
      m_freeSpace(std::move(freeSpace)),
      m_now(now ? std::move(now) : Now(BootClock::now)),
      m_worker(m_host.linesWaiting) {}

FileRetention HousekeepingRuns::Retention() const {
    return FileRetention(m_host.log, m_freeSpace);
}

void HousekeepingRuns::ApplyAgeRetention(const CGeneralData& g) const {
    const FileRetention retention = Retention();
    if (g.m_bDeleteOldVideos == 1)
        retention.DeleteFilesOlderThan(g.m_strVideoFolder, kVideoExtension, g.m_nVideoMaxAgeDays);
    if (g.m_bDeleteOldSnaps == 1)
        retention.DeleteFilesOlderThan(g.m_strSnapshotFolder, kSnapshotExtension, g.m_nSnapMaxAgeDays);
}

void HousekeepingRuns::ApplyFreeSpaceRetention(const CGeneralData& g, const std::string& logFolder) const {
    const FileRetention retention = Retention();
    if (g.m_bDeleteOldestVideos == 1)
        retention.DeleteOldestWhileBelow(g.m_strVideoFolder, kVideoExtension, g.m_nVideoDeleteBelowMB);
    if (g.m_bDeleteOldestSnaps == 1)
        retention.DeleteOldestWhileBelow(g.m_strSnapshotFolder, kSnapshotExtension, g.m_nSnapDeleteBelowMB);
    if (g.m_bDeleteOldLogs == 1) retention.DeleteFilesOlderThan(logFolder, "", g.m_nLogMaxAgeDays);
}

bool HousekeepingRuns::BackupDue(const CBackupSetData& settings, int64_t now) {
    std::tm local{};
    return CHelperFunc::LocalTime(now, local) && BackupJob::IsDue(settings, local);
}

void HousekeepingRuns::RunBackup(const CSysData& data, const std::string& settingsFile) {
    const CGeneralData& g = data.m_general;
    BackupJob::Sources sources{g.m_strSnapshotFolder, g.m_strVideoFolder, g.m_strLogFolder, settingsFile};
    // A merge reads its clip and writes the merged file beside it until it reports.
    std::vector<std::string> busy = m_host.busyFiles ? m_host.busyFiles() : std::vector<std::string>{};
    m_worker.Start([settings = data.m_backup, sources, now = NowSeconds(), busy = std::move(busy),
                    held = m_host.heldFiles,
                    wrap = m_wrap](std::stop_token stop, const BackupJob::LogSink& log,
                                   const BackupWorker::OwnerCall& owner) {
        BackupJob::Options options;
        // The writers are asked as each file comes, so a recording begun during the run is left
        // alone and one the exit has just finished is taken.
        options.held = [&](const std::string& path) {
            if (HoldsFile(busy, path)) return true;
            std::vector<std::string> recording;
            if (!owner([&] {
                    if (held) recording = held();
                }))
                return true;  // the owner is leaving
            return HoldsFile(recording, path);
        };
        options.log = log;
        options.stop = std::move(stop);
        options.wrap = wrap;
        BackupJob::Run(settings, sources, now, options);
    });
}

void HousekeepingRuns::TakeBackupLines() {
    for (const std::string& line : m_worker.TakeLines())
        if (m_host.log) m_host.log(line);
}

void HousekeepingRuns::BackUpAtExit(const CSysData& data, const std::string& settingsFile,
                                    BootClock::time_point deadline) {
    const auto left = [&] {
        return std::max(std::chrono::milliseconds::zero(),
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - m_now()));
    };
    bool ended = m_worker.Stop(left());  // a scheduled backup still running
    // The option belongs to the backup being on: the dialog greys it out otherwise.
    const CBackupSetData& b = data.m_backup;
    if (ended && b.m_bEnabled == 1 && b.m_bAtExit == 1) {
        RunBackup(data, settingsFile);
        ended = m_worker.Wait(left());
    }
    TakeBackupLines();
    if (ended) return;
    m_worker.Abandon();
    if (m_host.log) m_host.log("The backup did not end in time at the exit; it is left unfinished.");
}
