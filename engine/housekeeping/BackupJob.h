#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <stop_token>
#include <string>

#include "core/BackupSetData.h"
#include "platform/media/WritableFile.h"

// The scheduled backup: the settings file and log files copied, then videos and snapshots copied
// or moved, into the folder "YYYY-MM-DD" (the local date) inside the configured destination. Every
// copy is written under a temporary name and takes its real name only when whole, so a cut run
// leaves no part of a file under a real name. Runs on any one thread (the backup thread); single
// failed copies and moves are skipped.
class BackupJob {
public:
    using LogSink = std::function<void(const std::string& line)>;
    // Whether a writer still holds the file (a recording in progress or being finished), asked as
    // each file comes: such a file is left alone.
    using HeldFile = std::function<bool(const std::string& path)>;

    struct Sources {
        std::string snapshotFolder;  // "*.jpg"
        std::string videoFolder;     // "*.avi"
        std::string logFolder;       // "*.txt"
        std::string settingsFile;    // copied as "SysData.dat"
    };

    // How a run is carried out, beyond its settings.
    struct Options {
        HeldFile held;
        LogSink log;
        // Asked between files and between the blocks of a file: the run ends, the file being
        // copied is not kept.
        std::stop_token stop;
        // Stands over each copy's file (test seam: a slow or failing disk); none when empty.
        FileWrapper wrap;
    };

    // Whether the schedule of `settings` falls on the minute of `local` (weekday 0 = Sunday):
    // kind 0 hourly at a minute, 1 daily at an hour and minute, 2 weekly; any other kind never.
    static bool IsDue(const CBackupSetData& settings, const std::tm& local);

    // Runs the job for the local date of `now`. The destination must be an absolute path of an
    // existing folder, else nothing is done and "Backup failed: the destination folder is not
    // set." is logged, or, for a folder set but not there, "Backup failed: the destination folder
    // DEST is missing.". The dated folder is created or reused; snapshots and videos already there
    // whole (of their source's size) are kept, others copied again; log files and the settings file
    // are replaced. While snapshots are moved, neither the logs nor the settings file are backed
    // up. A held file, or one written to while it was copied, is left for a later run. Temporary
    // files of the backup's own names that a cut run left in the destination's dated folders are
    // removed, unless a process still writes them (another program's backup to the same folder). Every copy
    // keeps its source's mode (the settings file is its owner's alone). False when nothing could be done or
    // the run was stopped.
    static bool Run(const CBackupSetData& settings, const Sources& sources, int64_t now,
                    const Options& options);
};
