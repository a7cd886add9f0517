/*
 * Compares free space with the configured minimum, keeps a list of the recordings stopped for want
 * of it, and words what the person is told. Tick first hands back what can go on, then, below the
 * minimum, puts the running recordings on the list and stops them. The notices for refused,
 * stopped and waiting recordings share one flag, so the first to claim it silences the others.
 * SetHost has to come before Tick, which calls the host's functions without testing them, freeKB
 * apart.
 */
#include "engine/recording/DiskSpaceGuard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/HelperFunc.h"
#include "platform/app/FolderWritable.h"

bool DiskSpaceGuard::HasRoom(int64_t freeKB, int64_t minKB, int64_t bytesPerSecond) {
    if (freeKB < 0) return false;
    // At 500000 bytes a second this is 488 KB times 10, so 4880 KB; up to 102 KB a second, and for
    // an unknown rate of 0, the 1024 KB floor decides.
    const int64_t needKB = std::max(kMinRoomKB, bytesPerSecond / 1024 * kRoomSeconds.count());
    return freeKB - std::max<int64_t>(minKB, 0) >= needKB;
}

void DiskSpaceGuard::Stop(const Stopped& stopped) {
    Forget(stopped.slot, stopped.purpose);
    m_stopped.push_back(stopped);
    // One time serves the whole list, so each stop also puts off the recordings already kept.
    m_nextTry = m_now() + kResumeInterval;
}

void DiskSpaceGuard::Forget(int slot, RecordPurpose purpose) {
    std::erase_if(m_stopped, [&](const Stopped& s) { return s.slot == slot && s.purpose == purpose; });
}

bool DiskSpaceGuard::Holds(int slot, RecordPurpose purpose) const {
    return std::any_of(m_stopped.begin(), m_stopped.end(),
                       [&](const Stopped& s) { return s.slot == slot && s.purpose == purpose; });
}

std::vector<DiskSpaceGuard::Stopped> DiskSpaceGuard::Resume(int64_t freeKB, int64_t minKB,
                                                            int64_t nowSeconds) {
    // Expired entries go first, so their rate does not raise the room asked for the rest.
    std::erase_if(m_stopped, [&](const Stopped& s) { return s.endsAt <= nowSeconds; });
    const auto now = m_now();
    if (m_stopped.empty() || now < m_nextTry) return {};
    // Set before the room is tested, so a try that finds too little waits the full interval too.
    m_nextTry = now + kResumeInterval;
    int64_t bytesPerSecond = 0;
    for (const Stopped& s : m_stopped) bytesPerSecond += s.bytesPerSecond;
    if (!HasRoom(freeKB, minKB, bytesPerSecond)) return {};
    return std::exchange(m_stopped, {});
}

bool DiskSpaceGuard::TakeNotice() {
    return !std::exchange(m_told, true);
}

void DiskSpaceGuard::SetHost(Host host) {
    m_host = std::move(host);
}

int64_t DiskSpaceGuard::FreeKB(const std::string& folder) const {
    return m_host.freeKB ? m_host.freeKB(folder) : CHelperFunc::GetFreeDiskSpaceKB(folder);
}

void DiskSpaceGuard::Tick(const CGeneralData& g) {
    if (g.m_bVideoMinFree != 1) return;
    const int64_t freeKB = FreeKB(g.m_strVideoFolder);
    const int64_t minKB = int64_t{g.m_nVideoMinFreeMB} * 1024;
    // Whatever goes on here had at least 1024 KB above the minimum, so the same reading cannot
    // stop it again below.
    ResumeStopped(freeKB, minKB);
    // An unknown free space never stops a recording.
    if (freeKB < 0 || freeKB >= minKB || !m_host.anyToStop()) return;
    // New text: why the recordings stop, each then logged as failed.
    m_host.log("Failed to record video because the free space is less than " +
               std::to_string(g.m_nVideoMinFreeMB) + " MB");
    for (const Stopped& stopped : m_host.running()) Stop(stopped);
    // Without the flag, a PersonStopped call made during stopAll would take the manual recordings
    // just kept off the list.
    m_stopping = true;
    m_host.stopAll();
    m_stopping = false;
    ShowStopBox(true, BelowMinimumText(g));
}

void DiskSpaceGuard::ResumeStopped(int64_t freeKB, int64_t minKB) {
    const auto due = Resume(freeKB, minKB, NowSeconds());
    if (due.empty()) return;
    // Resume has already emptied the list, so a Stop called from here adds to it without touching
    // this loop.
    for (const Stopped& stopped : due) m_host.resume(stopped);
    m_host.resumed();
}

void DiskSpaceGuard::PersonStopped(int slot) {
    if (!m_stopping) Forget(slot, RecordPurpose::Manual);
}

bool DiskSpaceGuard::RefuseRecording(const CGeneralData& g) {
    if (g.m_bVideoMinFree != 1) return false;
    const std::string folder = g.m_strVideoFolder.empty() ? "." : g.m_strVideoFolder;
    const int64_t freeKB = FreeKB(folder);
    // With a minimum of 100 MB, 102400 KB passes and 102399 is refused; -1 goes on to the fault
    // lookup.
    if (freeKB >= int64_t{g.m_nVideoMinFreeMB} * 1024) return false;
    if (freeKB >= 0) {
        ShowStopBox(false, BelowMinimumText(g));
        return true;
    }
    // The free space of a folder that cannot be read is not low: the folder cannot be made or
    // written, and the person is told so, with what helps.
    const FolderFault fault = WhyNoFreeSpace(folder);
    // With no fault found the free space is merely unknown, and that refuses nothing.
    if (fault.error == 0) return false;
    const std::string text = m_host.folderFaultText(folder, fault);
    m_host.logFolderOnce(folder, text);
    // Leaving is tested before TakeNotice, which would otherwise spend the one notice on a box
    // that is not shown.
    if (!m_host.exiting() && TakeNotice()) m_host.notice("Video recording could not start. " + text);
    return true;
}

bool DiskSpaceGuard::SnapshotBelowMinimum(const CGeneralData& g) const {
    if (g.m_bSnapMinFree != 1) return false;
    // A negative limit counts as none; an unknown free space (-1) still refuses.
    return FreeKB(g.m_strSnapshotFolder) < int64_t{std::max(0, g.m_nSnapMinFreeMB)} * 1024;
}

void DiskSpaceGuard::ShowStopBox(bool started, const std::string& why) {
    if (m_host.exiting() || !TakeNotice()) return;
    // New texts; the log has said why already.
    m_host.notice(std::string(started ? "Video recording stopped: " : "Video recording could not start: ") +
                  why + ". Free some space on the disk or check it, then start the recording again.");
}

void DiskSpaceGuard::WriterFailed(bool started, const std::string& file, int diskError, bool box) {
    const std::string folder = FolderOfFile(file);
    // Asked even when no box is wanted or the disk is not at fault.
    if (!folder.empty() && m_host.folderFailed(folder)) return;  // its own box tells it
    if (diskError == 0 || !box) return;                          // the compressor's failure: the log has it
    ShowStopBox(started, FaultText(folder, diskError));
}

void DiskSpaceGuard::RecordingWaits(const std::string& file, int diskError) {
    const std::string folder = FolderOfFile(file);
    if (!folder.empty() && m_host.folderFailed(folder)) return;  // its own box tells it
    if (diskError == 0 || m_host.exiting() || !TakeNotice()) return;
    // New text: the recording goes on by itself, and the log says when.
    m_host.notice("Video recording waits for its disk: " + FaultText(folder, diskError) +
                  ". The recording goes on in a new file once the disk takes it again, or stops "
                  "after a minute. Free some space on the disk or check it.");
}

std::string DiskSpaceGuard::FaultText(const std::string& folder, int error) {
    // A used-up quota and a file over its size limit are told as a full disk too.
    const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
    return "the disk of the folder " + folder +
           (full ? " is full" : " cannot be written (" + std::string(std::strerror(error)) + ")");
}

std::string DiskSpaceGuard::BelowMinimumText(const CGeneralData& g) {
    return "the free space of the folder " + g.m_strVideoFolder + " is less than " +
           std::to_string(g.m_nVideoMinFreeMB) + " MB";
}
