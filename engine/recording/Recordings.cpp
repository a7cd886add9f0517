#include "engine/recording/Recordings.h"

#include <algorithm>

#include "core/HelperFunc.h"
#include "engine/recording/DiskSpaceGuard.h"
#include "platform/app/FolderWritable.h"
#include "platform/app/NewFile.h"

namespace {
OpeningWait MakeOpeningWait(OpeningWait::NextTurn nextTurn, OpeningWait::Clock now,
                            OpeningWait::Waiter wait) {
    if (!wait) return OpeningWait(std::move(nextTurn), std::move(now));
    return OpeningWait(std::move(nextTurn), std::move(now), std::move(wait));
}
}  // namespace

Recordings::Recordings(CRecorder& recorder, OpeningWait::Clock now, OpeningWait::Waiter wait)
    : m_recorder(recorder),
      m_lines([this](const std::string& line) { m_host.log(line); },
              [this](std::shared_ptr<const FileClose> close, std::function<void(int)> then) {
                  m_recorder.AfterClose(std::move(close), std::move(then));
              }),
      m_openingWait(MakeOpeningWait([this](std::function<void()> reset) { m_host.post(std::move(reset)); },
                                    std::move(now), std::move(wait))) {}

void Recordings::SetHost(Host host) {
    m_host = std::move(host);
    if (!m_host.freeKB)
        m_host.freeKB = [](const std::string& folder) { return CHelperFunc::GetFreeDiskSpaceKB(folder); };
    // The recorder reports on its threads: the flags, the writers' ends and the boxes are the UI
    // thread's.
    m_recorder.SetFailureSink([this](int slot, RecordPurpose purpose, uint64_t recording, bool created) {
        m_host.post([this, slot, purpose, recording, created] { Failed(slot, purpose, recording, created); });
    });
    m_recorder.SetClosedSink([this] { m_host.post([this] { m_recorder.RunClosed(); }); });
    m_recorder.SetWaitSink([this](int slot, RecordPurpose purpose, uint64_t recording) {
        m_host.post([this, slot, purpose, recording] {
            // A recording that ended meanwhile has its own end to tell.
            if (IsSlot(slot) && m_recorder.Current(purpose, slot) == recording)
                m_host.waits(m_recorder.Writer(purpose, slot));
        });
    });
    m_recorder.SetGapSink([this](int slot, std::chrono::milliseconds gap) {
        m_host.post([this, slot, gap] { LackedPictures(slot, gap); });
    });
}

void Recordings::LackedPictures(int slot, std::chrono::milliseconds gap) {
    const std::string camera = m_host.cameraName(slot);
    const std::string seconds = std::to_string((gap.count() + 500) / 1000);
    LogCameraLine(camera, nullptr, [camera, seconds](int) {
        // New text: the steps stopped (the program held, the machine asleep).
        return "The video recording of the camera - " + camera + " lacks " + seconds +
               " seconds: the program did not run meanwhile.";
    });
}

bool Recordings::AnyToStop() const {
    for (RecordPurpose p :
         {RecordPurpose::Manual, RecordPurpose::Period, RecordPurpose::Scheduler, RecordPurpose::Motion})
        if (const int* flags = Flags(p))
            for (int s = 0; s < kSlotCount; ++s)
                if (flags[s]) return true;
    return false;
}

std::string Recordings::MakeName(int slot, RecordPurpose purpose, const VideoNaming& naming) {
    const int64_t now = NowSeconds();
    m_recorder.Writer(purpose, slot).SetNameTime(now);
    const std::string name = MakeVideoFileName(slot, PurposeKey(purpose), now, naming);
    if (name.empty()) return name;
    // A name repeats when the clock goes back or two recordings start in one second; a file whose
    // creation is still on its way holds its name as much as one on disk.
    return FirstFreeFileName(name, [this, purpose, slot](const std::string& path) {
        return m_recorder.Closing(path) != nullptr ||
               (m_recorder.Current(purpose, slot) != 0 &&
                m_recorder.Writer(purpose, slot).GetFileName() == path);
    });
}

int Recordings::Open(RecordPurpose purpose, int slot, const CCameraData& camera, const Start& start) {
    // A running recording keeps its writer and file: reopening would lose what it holds.
    if (m_recorder.Current(purpose, slot) != 0) return 1;
    CAviVfwWriter& writer = m_recorder.Writer(purpose, slot);
    writer.SetMode(camera.m_bDmoCodec == 1 ? CAviVfwWriter::kModeDmo : CAviVfwWriter::kModeVfw);
    writer.SetFrameRate(kFps);
    writer.SetFrameSize(start.width, start.height);
    writer.SetFileName(start.fileName);
    writer.SetCodec(camera.m_strCodecName, static_cast<uint32_t>(camera.m_fccHandler));
    writer.SetNoticeSink(m_host.log);
    auto files = std::make_shared<RecordingFiles>(start.fileName);
    m_files[static_cast<size_t>(purpose)][static_cast<size_t>(slot)] = files;
    writer.SetRolloverNamer([naming = start.naming, slot, key = std::string(PurposeKey(purpose)), files] {
        const std::string name = MakeVideoFileName(slot, key, NowSeconds(), naming);
        const std::string next = name.empty() ? name : FirstFreeFileName(name);
        if (!next.empty()) files->Add(next);
        return next;
    });
    // A recording stopped by a full disk goes on once the disk has room above its minimum again,
    // enough for some seconds of it.
    writer.SetRoomCheck([folder = FolderOfFile(start.fileName), minKB = start.minFreeKB,
                         freeKB = m_host.freeKB](int64_t bytesPerSecond) {
        return DiskSpaceGuard::HasRoom(freeKB(folder.empty() ? "." : folder), minKB, bytesPerSecond);
    });
    m_recorder.SetSource(slot, start.source);
    // The file is created off this thread, and a failure to create it later comes back as a
    // failed recording. A cache segment (one a second) goes on at once; other starts say how they
    // went when the disk answers in time, and a disk that does not leaves the window free.
    std::shared_future<int> opening;
    m_recorder.OpenAndBegin(purpose, slot, start.width, start.height, kFps,
                            purpose == RecordPurpose::Cache ? nullptr : &opening);
    if (opening.valid() && m_openingWait.Wait(opening) && opening.get() != 0) {
        m_host.writerFailed(false, writer, true);
        m_recorder.End(purpose, slot);  // nothing was written: its failure report finds it ended
        return 0;
    }
    return 1;
}

std::shared_ptr<RecordingFiles> Recordings::Files(RecordPurpose purpose, int slot) const {
    return m_files[static_cast<size_t>(purpose)][static_cast<size_t>(slot)];
}

void Recordings::RefreshSources(const std::function<RecordSource(int slot)>& sourceOf) {
    for (int s = 0; s < kSlotCount; ++s)
        if (std::any_of(kRecordPurposes.begin(), kRecordPurposes.end(),
                        [&](RecordPurpose p) { return m_recorder.Current(p, s) != 0; }))
            m_recorder.SetSource(s, sourceOf(s));
}

void Recordings::LogCameraLine(const std::string& camera, std::shared_ptr<const FileClose> after,
                               CameraLines::Line line) {
    m_lines.Log(camera, std::move(after), std::move(line));
}

void Recordings::Failed(int slot, RecordPurpose purpose, uint64_t recording, bool created) {
    if (!IsSlot(slot)) return;
    // The writer logged its own error; a folder that refuses every file, or a disk that is full or
    // fails, is told to the user too.
    const bool current = m_recorder.Current(purpose, slot) == recording;
    // A cache segment lasts a second and the next one starts anew: no recording of the user's stops.
    m_host.writerFailed(created, m_recorder.Writer(purpose, slot),
                        current && purpose != RecordPurpose::Cache);
    if (!current) return;  // ended meanwhile
    // The cache stays on: its next rotation starts a fresh segment.
    if (purpose != RecordPurpose::Cache && Flags(purpose)) Flags(purpose)[slot] = 0;
    m_recorder.End(purpose, slot);  // the writer closed its file already, with the frames it holds
    if (purpose != RecordPurpose::Cache && m_mergePending) m_mergePending[slot] = 0;
    const std::string file = m_recorder.Writer(purpose, slot).GetFileName();
    if (purpose == RecordPurpose::Manual) {
        const std::string camera = m_host.cameraName(slot);
        LogCameraLine(camera, nullptr, [camera](int) {
            return "Stop video recording of the camera - " + camera + " failed.";
        });
    } else {
        m_host.ended(slot, purpose, file, created);
    }
    m_host.refreshView();
}

bool Recordings::FinishEnded(BootClock::time_point deadline) {
    const CRecorder::StopReport stop = m_recorder.FinishEnded(kExitFileStall, deadline);
    for (const std::string& file : stop.abandoned)
        // New text: a disk that does not answer does not hold the exit.
        m_host.log("The video file " + file + " could not be finished in time; it is left unfinished.");
    return !stop.abandoned.empty();
}

bool Recordings::EndAll(BootClock::time_point deadline) {
    for (RecordPurpose p : kRecordPurposes)
        for (int s = 0; s < kSlotCount; ++s)
            if (m_recorder.Current(p, s) != 0) m_recorder.End(p, s);
    return FinishEnded(deadline);
}
