/*
 * Writes one camera's frames to AVI files and carries the recording past full files and failing
 * disks. OpenLocked puts a ready file in m_file, and WriteFrame and RepeatFrame act on its result:
 * a full file goes to Rollover, which moves on to the next name, and a failed write goes to
 * WriteFailed, which stops or suspends the recording. While suspended, m_bOpen stays true with
 * m_file empty, and arriving frames drive Resume until a new file takes one or the time runs out.
 * A failed file that cannot be closed yet waits in m_unfinished. The private steps expect m_mutex
 * to be held.
 */
#include "engine/recording/AviVfwWriter.h"

#include <cerrno>
#include <cstdio>
#include <set>

#include "engine/recording/UnfinishedFiles.h"
#include "platform/app/Clock.h"
#include "platform/media/AviRollover.h"
#include "platform/media/AviVideoFile.h"
#include "platform/media/CompressorTable.h"

namespace {

// Status texts: the first text of the failing step, its detail appended directly.
constexpr char kCompressedStreamFailed[] = "Failed to create AVI Compressed Stream.";
constexpr char kNoCompressorDetail[] = "Cannot find the indicted video compressor.";
constexpr char kUnsupportedDetail[] =
    "Failed to make the compression stream. The compression type is not supported.";
constexpr char kNoMemoryDetail[] = "Failed to make the compression stream. No enough memory.";

// True the first time `name`'s fallback comes up: once per process is enough, as cache segments
// reopen every second. Any thread.
bool FirstFallbackOf(const std::string& name) {
    static std::mutex mutex;
    static std::set<std::string> names;
    std::lock_guard lock(mutex);
    // insert().second is true just for the insertion that added the name. The set is shared by the
    // writers of the whole process, hence its own mutex.
    return names.insert(name).second;
}

}  // namespace

CAviVfwWriter::CAviVfwWriter()
    : m_strCodecName(DefaultCompressor().name),
      m_fccHandler(DefaultCompressor().handler),
      m_opener(CreateNewWritableFile),
      m_sizeLimit(AviWriter::kMaxFileSize),
      m_now([] { return BootClock::now(); }) {}

// Close may call the notice sink, so whatever the sink refers to must outlive the writer.
CAviVfwWriter::~CAviVfwWriter() {
    // A failure to finish the file is told through the notice.
    [[maybe_unused]] const int closed = Close();
}

void CAviVfwWriter::SetMode(int mode) {
    std::lock_guard lock(m_mutex);
    m_nMode = mode;
}

void CAviVfwWriter::SetFrameRate(int fps) {
    std::lock_guard lock(m_mutex);
    // An open file got its rate when it was opened and keeps it, but BytesPerSecond uses the new
    // value at once.
    m_nFps = fps;
}

void CAviVfwWriter::SetFrameSize(int width, int height) {
    std::lock_guard lock(m_mutex);
    m_nWidth = width;
    m_nHeight = height;
}

void CAviVfwWriter::SetFileName(const std::string& path) {
    std::lock_guard lock(m_mutex);
    NameFile(path);
}

std::string CAviVfwWriter::GetFileName() const {
    std::lock_guard lock(m_nameMutex);
    return m_strFileName;
}

// A change of name needs both mutexes, taken in the order m_mutex, m_nameMutex. Code that holds
// m_mutex may therefore read m_strFileName without the second one, and GetFileName needs just the
// second.
void CAviVfwWriter::NameFile(const std::string& path) {
    std::lock_guard lock(m_nameMutex);
    m_strFileName = path;
}

void CAviVfwWriter::SetCodec(const std::string& name, uint32_t fccHandler) {
    std::lock_guard lock(m_mutex);
    m_strCodecName = name;
    m_fccHandler = fccHandler;
}

void CAviVfwWriter::SetNoticeSink(NoticeSink sink) {
    std::lock_guard lock(m_mutex);
    m_notice = std::move(sink);
}

void CAviVfwWriter::SetRolloverNamer(RolloverNamer namer) {
    std::lock_guard lock(m_mutex);
    m_namer = std::move(namer);
}

void CAviVfwWriter::SetResumeAfterWriteError(bool resume) {
    std::lock_guard lock(m_mutex);
    m_resume = resume;
}

void CAviVfwWriter::SetRoomCheck(RoomCheck check) {
    std::lock_guard lock(m_mutex);
    m_roomCheck = std::move(check);
}

void CAviVfwWriter::SetUnfinishedFiles(std::shared_ptr<UnfinishedFiles> keeper) {
    std::lock_guard lock(m_mutex);
    m_keeper = std::move(keeper);
}

void CAviVfwWriter::SetClock(std::function<BootClock::time_point()> now) {
    std::lock_guard lock(m_mutex);
    m_now = std::move(now);
}

void CAviVfwWriter::SetFileOpener(FileOpener opener) {
    std::lock_guard lock(m_mutex);
    // An empty opener brings back the default one, so m_opener can be called without a test.
    m_opener = opener ? std::move(opener) : FileOpener(CreateNewWritableFile);
}

void CAviVfwWriter::SetSizeLimit(uint64_t bytes) {
    std::lock_guard lock(m_mutex);
    m_sizeLimit = bytes;
}

std::unique_ptr<CAviVfwWriter> CAviVfwWriter::Successor() const {
    // The new writer needs no lock, as no other thread can see it yet. Files, suspension, lost and
    // given-up counts, the disk error and the bytes per frame are not passed on, so its
    // BytesPerSecond is 0 until it has written a frame.
    auto next = std::make_unique<CAviVfwWriter>();
    std::lock_guard lock(m_mutex);
    next->m_nMode = m_nMode;
    next->m_nFps = m_nFps.load();
    next->m_nWidth = m_nWidth;
    next->m_nHeight = m_nHeight;
    next->m_strFileName = m_strFileName;
    next->m_strCodecName = m_strCodecName;
    next->m_fccHandler = m_fccHandler;
    next->m_strStatus = m_strStatus;
    next->m_tNameTime = m_tNameTime.load();
    next->m_notice = m_notice;
    next->m_namer = m_namer;
    next->m_opener = m_opener;
    next->m_sizeLimit = m_sizeLimit;
    next->m_resume = m_resume;
    next->m_roomCheck = m_roomCheck;
    next->m_keeper = m_keeper;
    next->m_now = m_now;
    return next;
}

std::string CAviVfwWriter::GetStatus() const {
    std::lock_guard lock(m_mutex);
    return m_strStatus;
}

// Takes no lock: callers hold m_mutex, which guards m_notice and is not recursive.
void CAviVfwWriter::Notice(const std::string& line) const {
    if (m_notice) m_notice(line);
}

int CAviVfwWriter::Open() {
    // A failure to finish the previous file is told through the notice.
    [[maybe_unused]] const int closed = Close();
    // Taken after Close, which locks m_mutex itself; the other order would deadlock.
    std::lock_guard lock(m_mutex);
    return OpenLocked(m_strFileName);
}

// On failure m_file, the file name and m_bOpen stay as they were; Resume relies on this to remain
// suspended after a failed try. The status text is changed in either case.
int CAviVfwWriter::OpenLocked(const std::string& path) {
    m_strStatus = "Ok";
    std::string fallback;
    const CompressorInfo& compressor =
        ResolveCompressor(m_strCodecName, m_fccHandler, m_nMode == kModeDmo, &fallback);
    // The order of the tests matters: FirstFallbackOf records the name, so it must not run when
    // there was no fallback to tell.
    if (!fallback.empty() && FirstFallbackOf(m_strCodecName)) Notice(fallback);

    auto file = std::make_unique<AviVideoFile>(m_opener);
    file->SetSizeLimit(m_sizeLimit);
    std::string error;
    switch (file->Open(path, compressor, m_nWidth, m_nHeight, m_nFps, &error)) {
        case AviVideoFile::OpenStatus::Ok:
            break;
        case AviVideoFile::OpenStatus::FileError:
            // EIO stands in when the system gave no number, because a zero DiskError would blame
            // the compressor.
            m_diskError = file->LastError() != 0 ? file->LastError() : EIO;
            m_strStatus = "Failed to initialize.A disk error,failed to open the file.";
            return kErrFileOpen;
        case AviVideoFile::OpenStatus::NoEncoder:
            m_strStatus = kCompressedStreamFailed + std::string(kNoCompressorDetail);
            return kErrNoCompressor;
        case AviVideoFile::OpenStatus::Unsupported:
            m_strStatus = kCompressedStreamFailed + std::string(kUnsupportedDetail);
            return kErrUnsupported;
        case AviVideoFile::OpenStatus::NoMemory:
            m_strStatus = kCompressedStreamFailed + std::string(kNoMemoryDetail);
            return kErrMemory;
    }
    m_file = std::move(file);
    // What the file holds before its first frame, so that CountFrame can leave it out of the
    // average.
    m_fileStart = m_file->Bytes();
    NameFile(path);
    m_bOpen = true;
    m_diskError = 0;
    return 0;
}

int CAviVfwWriter::WriteFrame(const OverlaidFrame& frame, SharedPackets* shared) {
    if (!m_bOpen) return -1;
    std::lock_guard lock(m_mutex);
    if (!m_file && !m_suspended) return -1;  // closed while this call waited
    if (!frame.pixels) return kErrBadParam;
    // Must come before m_file is used, which is null while suspended.
    if (m_suspended) return Resume(frame);
    std::string error;
    AviWriter::Result result = m_file->WriteFrame(frame, shared, &error);
    // The frame did not go into the full file; Rollover writes it as the first of the next one.
    if (result == AviWriter::Result::Full) return Rollover(frame);
    if (result == AviWriter::Result::Failed) return WriteFailed(error);
    CountFrame();
    return 0;
}

void CAviVfwWriter::CountFrame() {
    // Average over the current file, without its opening bytes. With 2,048 bytes at the start and
    // 1,002,048 after 50 frames it is 20,000, which BytesPerSecond turns into 200,000 at 10 frames
    // a second. The test avoids a division by zero.
    if (const uint32_t frames = m_file->Frames(); frames > 0)
        m_bytesPerFrame = static_cast<int64_t>((m_file->Bytes() - m_fileStart) / frames);
}

int CAviVfwWriter::RepeatFrame(const OverlaidFrame& frame) {
    if (!m_bOpen) return -1;
    {
        std::lock_guard lock(m_mutex);
        if (!m_file && !m_suspended) return -1;
        if (m_file && m_file->CanRepeat()) {
            std::string error;
            switch (m_file->RepeatFrame(&error)) {
                case AviWriter::Result::Ok:
                    CountFrame();
                    return 0;
                case AviWriter::Result::Failed:
                    return WriteFailed(error);
                case AviWriter::Result::Full:
                    break;  // the next file needs the frame compressed
            }
        }
    }
    // The block above has released m_mutex, which WriteFrame locks again. A suspended writer, a
    // file that cannot repeat and a full one come here.
    return WriteFrame(frame);
}

int CAviVfwWriter::WriteFailed(const std::string& error) {
    // Name and frame count are taken now, since m_file is given up below while the messages still
    // need them.
    const std::string failed = m_strFileName;
    const uint32_t frames = m_file->Frames();
    const bool resume = m_resume && m_namer;
    std::string closeError;
    // A file the disk takes nothing more of keeps its frames and the headers it last got. One
    // whose recording goes on waits for room for its index, even on a disk that still takes its
    // headers: the frames play without an index meanwhile.
    const bool unfinished =
        !(resume ? m_file->CloseWhole(&closeError) : m_file->Close(&closeError)) && m_file->IsOpen();
    // Must be read before m_file is moved away or reset.
    const int cause = m_file->LastError();
    m_diskError = cause;
    // New texts: what the file kept, and what becomes of the recording.
    std::string line = "Failed to write the video file " + failed + ": " + error + ". ";
    // These endings must agree with what happens below: a resuming recording keeps the file in
    // m_unfinished, a keeper takes it over, and with neither ParkUnfinished abandons it.
    if (!unfinished)
        line += "The file was closed with the " + std::to_string(frames) + " frames written before.";
    else if (resume || m_keeper)
        line += "The file holds the " + std::to_string(frames) +
                " frames written before; it is finished once the disk answers.";
    else
        line += "The file holds the " + std::to_string(frames) +
                " frames written before, with its headers as last written.";
    m_strStatus = error;
    if (unfinished) {
        m_unfinished = std::move(m_file);
        m_unfinishedName = failed;
    }
    m_file.reset();
    if (!resume) {
        ParkUnfinished();
        m_bOpen = false;
        Notice(line + " The recording stops.");
        return kErrFileWrite;
    }
    m_suspended = true;
    // A full disk comes back only when something frees it: its room is checked now and then.
    m_diskFull = cause == ENOSPC || cause == EDQUOT || cause == EFBIG;
    m_failedAt = m_now();
    m_nextTry = m_failedAt + (m_diskFull ? kRoomCheckInterval : kRetryInterval);
    // The frame whose write just failed is the first one lost.
    m_lostFrames = 1;
    Notice(line + (m_diskFull ? " The recording goes on in a new file once the disk has room again."
                              : " The recording goes on in a new file once the disk can be written."));
    return kFrameLost;
}

// False both when there was nothing to park and when, without a keeper, the file was abandoned.
bool CAviVfwWriter::ParkUnfinished() {
    if (!m_unfinished) return false;
    if (!m_keeper) {
        m_unfinished->Abandon();
        m_unfinished.reset();
        return false;
    }
    m_keeper->Add(std::move(m_unfinished), m_unfinishedName, m_notice);
    return true;
}

bool CAviVfwWriter::FinishUnfinished() {
    // Nothing left to finish counts as success, so that Resume can go on to a new file.
    if (!m_unfinished) return true;
    const uint32_t frames = m_unfinished->Frames();
    std::string error;
    // The file stays in m_unfinished for a later try.
    if (!m_unfinished->CloseWhole(&error) && m_unfinished->IsOpen()) return false;
    Notice(FinishedLateLine(m_unfinishedName, frames));
    m_unfinished.reset();
    return true;
}

// Runs once for each frame that arrives while suspended; no timer drives it. Frames that come
// before m_nextTry are just counted as lost, without touching the disk.
int CAviVfwWriter::Resume(const OverlaidFrame& frame) {
    const auto now = m_now();
    if (now >= m_nextTry) {
        // Set before the disk is tried, so the interval counts from the start of this try and
        // holds however it ends.
        m_nextTry = now + (m_diskFull ? kRoomCheckInterval : kRetryInterval);
        const std::string failed = m_strFileName;
        const bool room = !m_diskFull || !m_roomCheck || m_roomCheck(BytesPerSecond());
        // The same name again (a second not yet over) would write over the file that failed.
        const std::string next = FinishUnfinished() && room ? m_namer() : failed;
        if (next != failed && OpenLocked(next) == 0) {
            std::string error;
            if (m_file->WriteFrame(frame, &error) == AviWriter::Result::Ok) {
                CountFrame();
                m_suspended = false;
                Notice("The recording continues in the video file " + next + "; " +
                       std::to_string(m_lostFrames) +
                       " frames were lost while the disk could not be written.");
                return 0;
            }
            // Still failing: nothing of the recording is in the new file.
            m_file->Abandon();
            m_file.reset();
            // Open refuses a name that already exists, so a file left behind would block a later
            // try at the same name.
            std::remove(next.c_str());
            // OpenLocked had taken over the new name. Later tries compare with, and report, the
            // file that first failed.
            NameFile(failed);
        }
        // Checked only when a try is made, so the stop can come late: on a full disk with a frame
        // every 7 seconds, tries fall at 56 and 63 seconds, and the recording stops at 63.
        if (now - m_failedAt >= kResumeWindow) {
            ParkUnfinished();
            if (m_diskError == 0) m_diskError = m_diskFull ? ENOSPC : EIO;  // a new file opened meanwhile
            m_suspended = false;
            m_bOpen = false;
            m_strStatus = "The disk could not be written.";
            Notice(
                "The video file " + failed + " could not be written for " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now - m_failedAt).count()) +
                " seconds: the recording stops; " + std::to_string(m_lostFrames + 1) + " frames were lost.");
            return kErrFileWrite;
        }
    }
    ++m_lostFrames;
    return kFrameLost;
}

int CAviVfwWriter::Rollover(const OverlaidFrame& frame) {
    int openResult = 0;
    std::string writeError;
    AviRolloverSteps steps;
    // The steps capture this call's locals and `this`, so they must not be kept after RollOverAvi
    // returns. This one marks the writer closed; it is open again only if OpenLocked succeeds on
    // the next file.
    steps.close = [this](std::string* error) {
        const bool closed = m_file->Close(error);
        if (!closed && m_file->IsOpen()) m_file->Abandon();
        m_file.reset();
        m_bOpen = false;
        return closed;
    };
    if (m_namer) steps.namer = m_namer;
    // The step can report just success or failure, so the code is kept in openResult for the
    // OpenFailed case, where OpenLocked has already set the status text.
    steps.open = [&](std::string& name) { return (openResult = OpenLocked(name)) == 0; };
    steps.write = [&](std::string* error) {
        if (m_file->WriteFrame(frame, error) != AviWriter::Result::Ok) {
            writeError = *error;
            return false;
        }
        CountFrame();
        return true;
    };
    steps.notice = [this](const std::string& line) { Notice(line); };
    // A copy, because opening the next file changes m_strFileName.
    const std::string full = m_strFileName;
    // New texts: the two files of a recording that passed the size limit.
    switch (RollOverAvi(full, m_file->Frames() > 0, steps)) {
        case AviRolloverResult::Continued:
            return 0;
        case AviRolloverResult::SameName:
            Notice("Failed to continue the recording in the video file " + full + ".");
            [[fallthrough]];
        case AviRolloverResult::Ended:
            m_strStatus = "The video file reached the size limit.";
            return kErrFileWrite;
        case AviRolloverResult::OpenFailed:
            return openResult;
        case AviRolloverResult::WriteFailed:
            break;
    }
    // Opening the new file set the status to "Ok", so the write error has to replace it.
    m_strStatus = writeError;
    return kErrFileWrite;
}

int CAviVfwWriter::Close() {
    std::lock_guard lock(m_mutex);
    // Must come before the test of m_file, which is null while suspended and would make Close
    // report success.
    if (m_suspended) {
        // Ended while waiting for the disk: one more try at the file that failed.
        m_suspended = false;
        m_bOpen = false;
        const std::string unfinished = m_unfinishedName;
        const bool finished = FinishUnfinished();
        const bool waits = !finished && ParkUnfinished();
        std::string line = "The recording ended while the disk could not be written; " +
                           std::to_string(m_lostFrames) + " frames were lost";
        if (finished)
            line += ".";
        else if (waits)
            line += ", and the video file " + unfinished + " is finished once the disk answers.";
        else
            line += ", and the video file " + unfinished + " is left with its headers as last written.";
        Notice(line);
        // An error even when the old file could be finished, since frames of the recording were
        // lost.
        return kErrFileWrite;
    }
    if (!m_file) return 0;
    m_bOpen = false;
    // Takes the count and clears it in one step, so a picture added by another thread meanwhile is
    // not dropped but stays for the next report.
    if (const int64_t givenUp = m_givenUp.exchange(0); givenUp > 0)
        // New text: a compressor or disk too slow for the camera.
        Notice("The video file " + m_strFileName + " could not keep up: " + std::to_string(givenUp) +
               " pictures were given up and the previous picture stands in for each.");
    std::string error;
    const bool ok = m_file->Close(&error);
    // A failed close can leave the file open, and it is then given up without another try.
    if (!ok && m_file->IsOpen()) m_file->Abandon();
    m_file.reset();
    if (ok) return 0;
    m_strStatus = error;
    Notice("Failed to finish the video file " + m_strFileName + ": " + error);
    return kErrFileWrite;
}

// Gives no notice and passes nothing to the keeper, unlike Close on a suspended recording. It
// still waits for m_mutex, so a write already under way ends first.
void CAviVfwWriter::Abandon() {
    std::lock_guard lock(m_mutex);
    m_bOpen = false;
    m_suspended = false;
    if (m_file) m_file->Abandon();
    m_file.reset();
    if (m_unfinished) m_unfinished->Abandon();
    m_unfinished.reset();
}
