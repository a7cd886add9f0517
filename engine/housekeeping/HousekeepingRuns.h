#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/BackupSetData.h"
#include "core/GeneralData.h"
#include "core/SysData.h"
#include "engine/housekeeping/BackupJob.h"
#include "engine/housekeeping/BackupWorker.h"
#include "engine/housekeeping/FileRetention.h"
#include "platform/app/Clock.h"
#include "platform/media/WritableFile.h"

// The station's housekeeping runs: the retention of recordings, snapshots and logs at start-up,
// and the backup on its own thread, at its times and at the exit, with the lines they log. Owner's
// thread (the UI thread) unless said.
class HousekeepingRuns {
public:
    using Now = std::function<BootClock::time_point()>;

    struct Host {
        // A line for the log. Owner's thread.
        std::function<void(const std::string& line)> log;
        // Told on the backup thread that lines wait or a backup ended: the owner's thread then calls
        // TakeBackupLines.
        std::function<void()> linesWaiting;
        // The files writers hold now (recordings running or being finished), left alone by the
        // backup; asked on the backup thread, only while the owner has not given up the backup.
        std::function<std::vector<std::string>()> heldFiles;
        // The files being merged now (a clip and what its merge writes), asked as a backup starts.
        std::function<std::vector<std::string>()> busyFiles;
    };

    // `freeSpace` and `now` are seams (empty: the disk's and the boot clock).
    explicit HousekeepingRuns(Host host, FileRetention::FreeSpace freeSpace = {}, Now now = BootClock::now);
    HousekeepingRuns(const HousekeepingRuns&) = delete;
    HousekeepingRuns& operator=(const HousekeepingRuns&) = delete;

    // Recordings and snapshots older than their days, each when asked for.
    void ApplyAgeRetention(const CGeneralData& general) const;
    // The oldest recordings and snapshots while their disk is below its limit, and logs in
    // `logFolder` older than their days, each when asked for.
    void ApplyFreeSpaceRetention(const CGeneralData& general, const std::string& logFolder) const;

    // How often the backup's schedule is checked while the backup is enabled.
    static constexpr int kBackupCheckMs = 60000;
    // Whether the schedule of `settings` falls on the local minute of `now` (wall-clock seconds).
    static bool BackupDue(const CBackupSetData& settings, int64_t now);
    // Starts the backup of `data`'s folders and of the settings file for today's date (NowSeconds)
    // on the backup thread; nothing while one runs or after one was given up at the exit.
    void RunBackup(const CSysData& data, const std::string& settingsFile);
    // Logs the lines the backup left since the last call.
    void TakeBackupLines();
    // Leaving: stops a backup that runs, then, with the backup enabled and asking for a backup at
    // every exit, runs one and waits for it; all by `deadline`. A backup that does not end by then
    // is given up, with a log line.
    void BackUpAtExit(const CSysData& data, const std::string& settingsFile, BootClock::time_point deadline);
    // Whether a backup runs; whether it was asked to stop. Any thread.
    bool BackupRunning() const { return m_worker.Running(); }
    bool BackupStopping() const { return m_worker.Stopping(); }
    // Test seam: a disk over the backup's copies (backups started afterwards).
    void SetBackupFileWrapper(FileWrapper wrap) { m_wrap = std::move(wrap); }

private:
    FileRetention Retention() const;

    Host m_host;
    FileRetention::FreeSpace m_freeSpace;
    Now m_now;
    FileWrapper m_wrap;
    // Declared last: its thread is joined before the rest goes.
    BackupWorker m_worker;
};
