#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/app/Clock.h"
#include "platform/media/OverlaidFrame.h"
#include "platform/media/WritableFile.h"

class AviVideoFile;
class SharedPackets;
class UnfinishedFiles;

// One AVI file being written from a sequence of 24-bit frames of one camera. Configure it while
// closed (mode first), then Open, WriteFrame, Close; its settings persist from one recording to the
// next, and pass to its successor, which records the next file while this one is still finishing.
//
// Every public operation takes the writer's own lock, except that WriteFrame refuses a closed
// writer without it: writers of different files compress and write at the same time. The notice
// sink and the rollover namer are called with that lock held on the writing thread, possibly on
// several threads at once: they must not call into this writer.
class CAviVfwWriter {
public:
    enum Mode { kModeVfw = 0, kModeDmo = 1 };

    // Negative results, with the values of the file-library codes they stand for.
    static constexpr int kErrUnsupported = static_cast<int>(0x80044065);  // the compressor refuses the format
    static constexpr int kErrMemory = static_cast<int>(0x80044067);
    static constexpr int kErrFileWrite = static_cast<int>(0x8004406E);  // a disk error while writing
    static constexpr int kErrFileOpen = static_cast<int>(0x8004406F);   // the file cannot be created
    static constexpr int kErrNoCompressor = static_cast<int>(0x80044071);
    static constexpr int kErrBadParam = static_cast<int>(0x8004407E);  // no frame given
    // Not an error: the disk cannot be written for now, the frame is lost and the recording goes on.
    static constexpr int kFrameLost = 1;
    // After a write error, how often the disk is tried again, and for how long before the
    // recording stops.
    static constexpr std::chrono::seconds kRetryInterval{1};
    static constexpr std::chrono::seconds kResumeWindow{60};
    // After a full disk, how often its room is checked.
    static constexpr std::chrono::seconds kRoomCheckInterval{3};

    // The line to log (the writer runs below the log).
    using NoticeSink = std::function<void(const std::string& line)>;
    // The full path of the file a recording continues in once its file is full.
    using RolloverNamer = std::function<std::string()>;
    // Whether the disk has room for the recording to go on (above its free-space minimum, with
    // room for some seconds of it at `bytesPerSecond`, 0 when not known). Called on the writing
    // thread with the writer's lock held.
    using RoomCheck = std::function<bool(int64_t bytesPerSecond)>;

    CAviVfwWriter();
    ~CAviVfwWriter();
    CAviVfwWriter(const CAviVfwWriter&) = delete;
    CAviVfwWriter& operator=(const CAviVfwWriter&) = delete;

    // kModeVfw records with the compressor named by the handler code; kModeDmo (a Windows Media
    // encoder in the settings) has no encoder here and records with "Microsoft Video 1".
    void SetMode(int mode);
    void SetFrameRate(int fps);
    void SetFrameSize(int width, int height);
    void SetFileName(const std::string& path);
    // Any thread, at once: a write that its disk holds does not hold the name.
    std::string GetFileName() const;
    // The camera's codec name (for the log) and compressor handler code.
    void SetCodec(const std::string& name, uint32_t fccHandler);
    // The time the file name was made from (set by whoever names the file; read by the merge).
    void SetNameTime(int64_t t) { m_tNameTime = t; }
    int64_t GetNameTime() const { return m_tNameTime; }

    void SetNoticeSink(NoticeSink sink);
    // Without a namer a full file ends the recording (WriteFrame fails).
    void SetRolloverNamer(RolloverNamer namer);
    // With a namer, a write error does not end the recording at once: the file keeps the frames
    // written before it, the frames that come while the disk fails are lost (kFrameLost), and once
    // the disk can be written again the recording goes on in the file the namer gives. A failing
    // disk is tried every kRetryInterval; a full one (ENOSPC, EDQUOT, EFBIG) is tried every
    // kRoomCheckInterval once the room check says it has room. After kResumeWindow of failures the
    // recording stops. Off by default: a write error stops the recording.
    void SetResumeAfterWriteError(bool resume);
    // Without a room check a full disk is simply tried again. The file that filled the disk is
    // finished with its index once the disk has room for it.
    void SetRoomCheck(RoomCheck check);
    // Where a file whose headers the disk refused goes to be finished once the disk answers, when
    // its recording cannot wait for it; without one such a file keeps its last headers.
    void SetUnfinishedFiles(std::shared_ptr<UnfinishedFiles> keeper);
    // Test seam: the clock of the retries.
    void SetClock(std::function<BootClock::time_point()> now);
    // Test seams: where files are created, and a size limit below the 2 GB one.
    void SetFileOpener(FileOpener opener);
    void SetSizeLimit(uint64_t bytes);

    // Creates the file, as a new one: a file already at the name is never replaced, the open fails
    // instead. Prepares the compressor. 0 on success, else a negative code with the
    // reason in the status text; the writer is then closed. An open writer is closed first.
    int Open();
    // Appends one frame: width x height x 3 bytes, blue-green-red, bottom row first, with its overlay
    // laid over it (see OverlaidFrame). -1 when no
    // file is open (nothing written); 0 when written; kFrameLost while a recording waits for its
    // disk (see SetResumeAfterWriteError); a negative code when the disk or the compressor failed
    // and the recording stops, after which the file holds the frames before and the writer is
    // closed. A file about to pass the size limit is closed and the recording continues in the
    // file the namer gives.
    // With `shared`, a picture another writer compressed with the same compressor and size is
    // not compressed again.
    int WriteFrame(const OverlaidFrame& frame, SharedPackets* shared = nullptr);
    // Appends `frame` again right after WriteFrame or RepeatFrame wrote it: the file gets the
    // compressed bytes it already holds, so a repeated picture is not compressed twice. Results as
    // WriteFrame's; where the previous bytes cannot serve (a new file), `frame` is written afresh.
    int RepeatFrame(const OverlaidFrame& frame);
    // Finishes the file (index, headers). 0 when done or nothing was open; a negative code when
    // the file could not be finished.
    [[nodiscard]] int Close();
    // Closes the file as it stands, writing nothing more: it keeps its frames and the headers it
    // last got. For a program that cannot wait for the disk.
    void Abandon();
    // Pictures of this file the recording gave up because its compressor or disk fell behind; the
    // previous picture stands in for each. Close tells them. Any thread.
    void AddGivenUpFrames(int64_t frames) { m_givenUp += frames; }

    // A closed writer with this one's settings (file name and name time included), for the next
    // recording while this one may still be writing or finishing its file.
    std::unique_ptr<CAviVfwWriter> Successor() const;

    bool IsOpen() const { return m_bOpen; }
    // What the recording writes a second, from the frames of its files so far; 0 before one. Any
    // thread.
    int64_t BytesPerSecond() const { return m_bytesPerFrame * m_nFps; }
    // After a failure that stopped a recording or its start: the system's error number when the
    // disk was the cause (ENOSPC: full), 0 when the compressor was. Any thread.
    int DiskError() const { return m_diskError; }
    // "Ok" after a good start, else the last error text.
    std::string GetStatus() const;

private:
    int OpenLocked(const std::string& path);
    int Rollover(const OverlaidFrame& frame);
    int WriteFailed(const std::string& error);
    int Resume(const OverlaidFrame& frame);
    // Finishes m_unfinished when the disk lets it; whether it is gone.
    bool FinishUnfinished();
    // Hands m_unfinished to the keeper to be finished once the disk answers; without a keeper
    // it keeps its last headers. Whether a file now waits for its disk.
    bool ParkUnfinished();
    void Notice(const std::string& line) const;
    void CountFrame();                       // after a frame went into m_file
    void NameFile(const std::string& path);  // under m_mutex

    int m_nMode = kModeVfw;
    std::atomic<int> m_nFps{10};
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::string m_strFileName;
    std::string m_strCodecName;
    uint32_t m_fccHandler;
    std::string m_strStatus;
    std::atomic<int64_t> m_tNameTime{0};
    std::atomic<bool> m_bOpen{false};
    std::atomic<int64_t> m_givenUp{0};
    std::atomic<int> m_diskError{0};
    std::atomic<int64_t> m_bytesPerFrame{0};
    uint64_t m_fileStart = 0;  // m_file's size before its first frame
    NoticeSink m_notice;
    RolloverNamer m_namer;
    FileOpener m_opener;
    uint64_t m_sizeLimit;
    std::unique_ptr<AviVideoFile> m_file;
    bool m_resume = false;
    RoomCheck m_roomCheck;
    std::shared_ptr<UnfinishedFiles> m_keeper;
    std::function<BootClock::time_point()> m_now;
    // While the disk fails: the recording is on (m_bOpen) with no file to write.
    bool m_suspended = false;
    bool m_diskFull = false;  // what suspended it was a full disk
    BootClock::time_point m_failedAt, m_nextTry;
    int64_t m_lostFrames = 0;
    std::unique_ptr<AviVideoFile> m_unfinished;  // the file that failed, its headers not yet final
    std::string m_unfinishedName;
    mutable std::mutex m_mutex;  // guards everything above but the atomics
    // Also taken to change m_strFileName (inside m_mutex), so that its name is read without waiting
    // for a write its disk holds.
    mutable std::mutex m_nameMutex;
};
