/*
 * Drives the alerts of the display slots from periodic calls. MotionTick compares frames on each
 * call and, on every tenth, ends clips that are long enough and fires due scheduler entries and
 * period alerts, while HoldTick advances the holds that keep a motion action from repeating.
 * RecordVideo, SendEmail and UploadFtp share StartClip, so several deliveries can use one
 * recording, and EndClip later passes its files to the host. Clips, holds and motion references
 * live in m_state. Camera pointers come from the host and may go stale once an action runs, so
 * they are copied or read again.
 */
#include "engine/alerts/AlertEngine.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "core/DisplaySlots.h"
#include "core/HelperFunc.h"
#include "engine/alerts/ScheduleEntry.h"
#include "platform/media/PlaneView.h"

namespace {

// Ties a clip bank to the purpose its recording runs under. The table below is walked in order by
// EndClips but indexed by the bank's enum value elsewhere, so its rows must satisfy both orders.
struct BankInfo {
    ClipBank bank;
    RecordPurpose purpose;
};
// In the order the once-a-second step ends the clips.
constexpr BankInfo kBanks[kClipBankCount] = {
    {ClipBank::Period, RecordPurpose::Period},
    {ClipBank::Scheduler, RecordPurpose::Scheduler},
    {ClipBank::Motion, RecordPurpose::Motion},
};

// The clip bank of a purpose key; none for another key.
std::optional<ClipBank> BankOfPurpose(const std::string& purpose) {
    if (purpose == "period") return ClipBank::Period;
    if (purpose == "scheduler") return ClipBank::Scheduler;
    if (purpose == "motion") return ClipBank::Motion;
    return std::nullopt;
}

// Whether the camera has anything the motion tick acts on: a motion or period action (the motion
// upload and the period client are not counted) or scheduler entries.
bool HasTickedAction(const CCameraData& c) {
    // Used only to decide whether the ticks need starting. The separate switches for motion
    // alerts, period alerts and the scheduler are not looked at here but when the tick fires.
    return c.m_bMotionSound == 1 || c.m_bMotionVideo == 1 || c.m_bMotionSnap == 1 || c.m_bMotionEmail == 1 ||
           c.m_bMotionRun == 1 || c.m_bMotionUrl == 1 || c.m_bMotionClient == 1 || c.m_bPeriodSound == 1 ||
           c.m_bPeriodVideo == 1 || c.m_bPeriodSnap == 1 || c.m_bPeriodEmail == 1 || c.m_bPeriodRun == 1 ||
           c.m_bPeriodUrl == 1 || c.m_bPeriodFtp == 1 || !c.m_schedulerEvents.empty();
}

// The camera's hour grid allows alerts at `now` (when it is to be checked at all).
bool InAlertHours(const CCameraData& camera, int64_t now) {
    // The grid is consulted only when the camera limits its hours; otherwise any hour is allowed,
    // even if the grid is empty.
    return camera.m_bCheckedHoursOnly != 1 || CHelperFunc::IsGridHour(&camera.m_hourGrid[0][0], now);
}

// The local date ("YYYY-MM-DD") and time ("HH:MM") of `now`; empty when it cannot be read.
std::pair<std::string, std::string> DateAndTime(int64_t now) {
    struct tm t {};
    if (!CHelperFunc::LocalTime(now, t)) return {};
    char time[16];
    // Both parts are zero-padded, so five past nine gives "09:05", the form a scheduler entry is
    // compared with.
    std::snprintf(time, sizeof time, "%02d:%02d", t.tm_hour, t.tm_min);
    return {CHelperFunc::FormatDate(t), time};
}

const std::string kStartText = "Alert service - Start to record the video file ";

}  // namespace

void AlertEngine::ServicesStarted(int slot) {
    // A restart must not compare with a frame from before it.
    m_state.bySlot[static_cast<size_t>(slot)].firstMotionTick = 1;
    // Does nothing when the ticks already run. Otherwise it looks through all slots, not just this
    // one, for a camera that has something to do.
    StartTicks();
}

void AlertEngine::ServicesStopped(int slot) {
    for (ClipBank bank : {ClipBank::Motion, ClipBank::Period, ClipBank::Scheduler}) {
        AlertClip& clip = Clip(slot, bank);
        if (!clip.Recording()) continue;
        // The recording is dropped before the clip forgets it, and the deliveries are dropped with
        // it, so nothing is sent. This must come before the idle check below, which keeps the
        // ticks going while a clip records.
        m_host.dropRecording(kBanks[static_cast<size_t>(bank)].purpose, slot);
        clip.Finish(false);
    }
    StopTicksIfIdle();
}

void AlertEngine::StartTicks() {
    if (m_host.ticking()) return;
    for (int s = 0; s < kSlotCount; ++s) {
        const CCameraData* cam = m_host.camera(s);
        // One qualifying slot is enough, since a single timer serves them all.
        if (cam && m_host.servicesOn(s) && cam->IsEnabledAndAvailable() && HasTickedAction(*cam)) {
            m_host.startTicks();
            return;
        }
    }
}

void AlertEngine::StopTicksIfIdle() {
    for (int s = 0; s < kSlotCount; ++s) {
        if (m_host.servicesOn(s)) return;
        // A running alert clip still needs the once-a-second step that ends it.
        for (const AlertClip& clip : m_state.bySlot[static_cast<size_t>(s)].clips)
            if (clip.Recording()) return;
    }
    // Reached only when no slot has its services on and no clip is recording.
    m_host.stopTicks();
}

void AlertEngine::MotionTick(int64_t now) {
    // The counter runs from 0 to 9. Starting at 0, nine calls only look for motion, and the tenth
    // wraps it back to 0 and does the slower work below as well.
    if (++m_state.motionTick >= 10) m_state.motionTick = 0;
    for (int s = 0; s < kSlotCount; ++s)
        if (m_host.servicesOn(s)) DetectMotion(s, now);
    if (m_state.motionTick != 0) return;

    for (int s = 0; s < kSlotCount; ++s) {
        if (!m_host.camera(s)) continue;
        // Comes before the services, hours and enabled checks, so a clip that began inside the
        // allowed hours still ends on time outside them.
        EndClips(s, now);
        const int cameraIndex = m_host.cameraIndex(s);
        // Asked for again instead of reusing the check above, because ending a clip calls out to
        // the host.
        const CCameraData* listed = m_host.camera(s);
        if (!listed || !m_host.servicesOn(s)) continue;
        const CCameraData camera = *listed;
        if (!InAlertHours(camera, now) || !camera.IsEnabledAndAvailable()) continue;
        if (camera.m_bSchedulerOn == 1) FireSchedulerEvents(camera, s, cameraIndex, now);
        // The scheduler may just have changed the camera list, so the camera is looked up afresh
        // and skipped if it has gone.
        if (camera.m_bPeriodAlerts == 1 && m_host.camera(s)) FirePeriodAlerts(*m_host.camera(s), s, now);
    }
    StopTicksIfIdle();
}

void AlertEngine::DetectMotion(int s, int64_t now) {
    AlertSlot& slot = m_state.bySlot[static_cast<size_t>(s)];
    // With every action held nothing could fire, so the frame is not even fetched.
    if (slot.holds.AllHeld()) return;
    const CCameraData* listed = m_host.camera(s);
    if (!listed) return;
    if (!InAlertHours(*listed, now) || !listed->IsEnabledAndAvailable() || listed->m_bMotionAlerts != 1)
        return;
    // IP cameras get no slot, so every slot's camera is a local device; one without a device has
    // no frames to compare.
    const int d = m_host.device(s);
    if (d < 0 || d >= kMaxCaptureDevices) return;
    // The capture's own frame, read in place: copying a large picture ten times a second per
    // camera costs more than comparing it.
    std::shared_ptr<const Frame> latest = m_host.latestFrame(d);
    if (!latest || latest->Empty()) return;
    MotionReference& reference = m_state.reference[static_cast<size_t>(d)];
    // The first tick after a start only stores the picture, so the earliest possible alarm is on a
    // later tick. The same happens when the picture size changes.
    if (slot.firstMotionTick == 1 || !reference.Fits(latest->width, latest->height)) {
        // A reference of another size is replaced by the current picture, not by a black one
        // that would read as motion on the next tick.
        reference.Set(*latest);
        slot.firstMotionTick = 0;
        return;
    }
    const double level = reference.Compare(*latest);
    if (!MotionFires(level, listed->m_nSensitivity)) return;
    // Firing may change the camera list: the actions go by a copy.
    const CCameraData camera = *listed;
    for (AlertAction action : kAlertFiringOrder) {
        const AlertActionInfo& info = InfoOf(action);
        if (slot.holds.IsHeld(action) || camera.*info.motionField != 1) continue;
        // The hold is set before the host acts, so the action is already blocked while it runs.
        // Holds are kept per action: a held sound does not stop a mail from firing on the same
        // motion.
        slot.holds.Hold(action);
        m_host.log("[Motion Detection] " + camera.m_strName + info.logText);
        m_host.fire(action, s, "motion");
    }
    // The next comparison is made against the picture at the time of the alarm.
    reference.TakeCompared(*latest);
}

std::function<void(Frame&)> AlertEngine::CaptureWork(int device) {
    // A device outside the array gets an empty function, which the caller must test before
    // calling.
    if (device < 0 || device >= kMaxCaptureDevices) return {};
    return m_state.reference[static_cast<size_t>(device)].CaptureWork();
}

void AlertEngine::HoldTick() {
    for (int s = 0; s < kSlotCount; ++s) {
        const CCameraData* camera = m_host.camera(s);
        if (!camera) continue;
        // When the holds report a change that calls for it, the current picture becomes the new
        // reference. Later comparisons then start from the scene as it is now, not from one stored
        // before the hold.
        if (!m_state.bySlot[static_cast<size_t>(s)].holds.Tick(*camera)) continue;
        const int d = m_host.device(s);
        if (d < 0 || d >= kMaxCaptureDevices) continue;
        auto latest = m_host.latestFrame(d);
        if (latest && !latest->Empty()) m_state.reference[static_cast<size_t>(d)].Set(*latest);
    }
}

void AlertEngine::FirePeriodAlerts(const CCameraData& listed, int s, int64_t now) {
    if (!IsSlot(s)) return;
    // Firing may change the camera list that `listed` points into, so the loop goes by a copy.
    const CCameraData camera = listed;
    // The slot's period state is handed over with the time and the common origin, so whether an
    // alert is due is judged for each slot separately.
    if (!IsPeriodDue(camera, now, m_host.periodOrigin(), m_state.bySlot[static_cast<size_t>(s)].period))
        return;
    // Unlike motion, period firing neither checks nor sets holds: each selected action fires
    // whenever the period is due.
    for (AlertAction action : kAlertFiringOrder) {
        const AlertActionInfo& info = InfoOf(action);
        if (camera.*info.periodField != 1) continue;
        m_host.log("[Period Fire] " + camera.m_strName + info.logText);
        m_host.fire(action, s, "period");
    }
}

void AlertEngine::FireSchedulerEvents(const CCameraData& listed, int s, int cameraIndex, int64_t now) {
    // The loop runs over a copy because the actions can change the camera list. The index still
    // names the entry in the host's list, so entries must keep their positions while this runs.
    CCameraData camera = listed;
    const auto [today, time] = DateAndTime(now);
    const std::string& name = camera.m_strName;
    for (size_t i = 0; i < camera.m_schedulerEvents.size(); ++i) {
        const ScheduleEntry entry = ScheduleEntry::Parse(camera.m_schedulerEvents[i]);
        if (!entry.IsDue(today, time)) continue;
        // Rewritten before it acts, so an entry fires at most once.
        camera.m_schedulerEvents[i] = entry.Ended();
        m_host.rewriteEntry(cameraIndex, i, entry.Ended());

        const std::string& action = entry.action;
        const std::string prefix = "[Scheduler Fire] " + name;
        if (action == "Start Remote Video Monitoring") {
            // The entry is already ended at this point, so with monitoring switched off it is used
            // up without a log line and is not tried again later.
            if (!m_host.remoteMonitorEnabled()) continue;
            if (m_host.monitor(true, s)) {
                m_host.refreshView();
                m_host.log(prefix + "- Starts Remote Video Monitoring");
            } else {
                m_host.log(prefix +
                           "- Failed to start Remote Video Monitoring.Because it is disable by Remote Video "
                           "Monitoring "
                           "Setting.");
            }
        } else if (action == "Stop Remote Video Monitoring") {
            if (m_host.monitor(false, s)) {
                m_host.refreshView();
                m_host.log(prefix + " - Stops Remote Video Monitoring");
            } else {
                m_host.log(prefix + " - Failed to stop Remote Video Monitoring");
            }
        } else if (action == "Enable Remote Report") {
            m_host.log(prefix + "- Enable remote report services");
        } else if (action == "Disable Remote Report") {
            m_host.log(prefix + "- Disable remote report services");
        } else if (action == "Enable Remote Control") {
            m_host.log(prefix + "- Enable remote control services");
        } else if (action == "Disable Remote Control") {
            m_host.log(prefix + "- Disable remote control services");
        } else if (const auto fired = ActionOfSchedulerName(action)) {
            // The mail line has a lower-case "fire" in its tag, unlike the others. For a camera
            // named Door it reads "[Scheduler fire] Door- Starts the sending email alert.", while
            // sound gives "[Scheduler Fire] Door- Starts the playing sound alert."
            const std::string lead = *fired == AlertAction::Email ? "[Scheduler fire] " + name : prefix;
            m_host.log(lead + InfoOf(*fired).schedulerLogText);
            m_host.fire(*fired, s, "scheduler");
        }
    }
}

std::string AlertEngine::StartClip(int slot, const std::string& purpose, ClipDelivery delivery,
                                   int64_t since) {
    // An unknown purpose, a bad slot or a slot without a camera gives an empty name, which callers
    // treat as a failed start.
    const auto bank = BankOfPurpose(purpose);
    if (!bank || !IsSlot(slot) || !m_host.camera(slot)) return {};
    AlertClip& clip = Clip(slot, *bank);
    // A clip already recording is never reopened: it takes on this delivery as well.
    if (clip.Recording()) {
        // The clip keeps its first start time, and `since` is ignored here. If video began at 100
        // and a 30-second upload joins at 108, the clip is long enough at 130, not 138.
        clip.Add(delivery);
        return clip.FileName();
    }
    const ClipRecording started = m_host.startRecording(kBanks[static_cast<size_t>(*bank)].purpose, slot);
    // The clip is begun only after the recording has really started, so a failure leaves the bank
    // free for the next attempt.
    if (!started.started) return {};
    clip.Begin(delivery, since, started.name, started.files);
    m_host.startTicks();  // the once-a-second step ends the clip
    return started.name;
}

void AlertEngine::EndClips(int s, int64_t now) {
    for (const BankInfo& info : kBanks) {
        const AlertClip& clip = Clip(s, info.bank);
        // Read for each bank, since ending the previous clip may have changed the camera list.
        const CCameraData* listed = m_host.camera(s);
        if (!listed || !clip.Recording() || !clip.IsLongEnough(listed->m_alertType, now)) continue;
        EndClip(s, info.bank);
    }
}

void AlertEngine::EndClip(int s, ClipBank bank) {
    const BankInfo& info = kBanks[static_cast<size_t>(bank)];
    AlertClip& clip = Clip(s, bank);
    const CCameraData* listed = m_host.camera(s);
    // The last argument is true only when there is both a clip to deliver and a camera to deliver
    // it for. The returned handle is null when there is no file close to wait for.
    std::shared_ptr<const FileClose> closing =
        m_host.endRecording(info.purpose, s, listed && clip.Recording());  // cached seconds in front
    // The recording is ended even if this bank has no clip running; then only the merge needs
    // settling.
    if (!clip.Recording()) {
        m_host.mergeSettled(s);
        return;
    }
    if (!listed) {
        clip.Finish(false);  // its camera is gone: nowhere to deliver
        m_host.mergeSettled(s);
        return;
    }
    ClipFiles order;
    order.settings = listed->m_alertType;
    order.cameraIndex = m_host.cameraIndex(s);
    order.slot = s;
    const std::string prefix = ClipLogPrefix(bank);
    order.mailLine = prefix + "Send the email with the video file ";
    order.ftpLine = prefix + "FTP upload : the video file-";
    // Finish must come before FinishedFiles: until then that still returns the files of the bank's
    // previous clip.
    order.deliveries = clip.Finish(true);
    const auto files = clip.FinishedFiles();
    // The files are known once the recording is finished: it may have gone on in a new file to the
    // end. The end line names the one it ended in.
    if (std::find(order.deliveries.begin(), order.deliveries.end(), ClipDelivery::Video) !=
        order.deliveries.end())
        m_host.logAfter(listed->m_strName, closing, [prefix, files](int) {
            return prefix + "End recording the video file:" + files->Written().back();
        });
    // The callback may run after this method has returned, so it owns copies of the order and the
    // handler and shares the file list. The names are read inside it, when the list is complete.
    auto send = [deliver = m_host.deliver, order, files](int) mutable {
        order.files = files->Written();
        deliver(order);
    };
    // Files still being closed must not be mailed or uploaded yet, so delivery waits for the
    // close. With nothing to wait for, it happens right here.
    if (closing)
        m_host.afterClose(closing, std::move(send));
    else
        send(0);
}

void AlertEngine::ResumeClip(const DiskSpaceGuard::Stopped& stopped) {
    // Services stopped meanwhile end their clips for good.
    if (!IsSlot(stopped.slot) || !m_host.servicesOn(stopped.slot) || !m_host.camera(stopped.slot)) return;
    std::string name;
    for (ClipDelivery delivery : {ClipDelivery::Video, ClipDelivery::Email, ClipDelivery::Ftp}) {
        // Each bit stands for one delivery by its enum value: 5 has bits 0 and 2 set, so Video
        // starts the new file, Email is skipped and Ftp joins. Passing `since` on makes the length
        // count from that time rather than from the resumption.
        if ((stopped.what & (1u << static_cast<unsigned>(delivery))) == 0) continue;
        // The first starts the clip's new file, the others join it.
        name = StartClip(stopped.slot, PurposeKey(stopped.purpose), delivery, stopped.since);
        // If the new file cannot be started, the remaining deliveries are not tried, and the
        // single line below reports the failure.
        if (name.empty()) break;
    }
    m_host.log(name.empty() ? kStartText + m_host.videoFileName(stopped.slot) + " failed."
                            : kStartText + name);
}

void AlertEngine::DeliverMergedClip(int slot, RecordPurpose purpose) {
    const auto bank = BankOfPurpose(PurposeKey(purpose));
    if (!IsSlot(slot) || !bank) return;
    const CCameraData* camera = m_host.camera(slot);
    if (!camera) return;
    // The scheduler's upload text ends in a colon where the other two end in a dash; the table
    // keeps that difference.
    static const std::map<ClipBank, std::pair<const char*, const char*>> kLogs = {
        {ClipBank::Period,
         {"Alert service [Period] - Send the email with the video file ",
          "Alert service [Period] - FTP upload : the video file-"}},
        {ClipBank::Scheduler,
         {"Alert service [Scheduler] - Send the email with the video file ",
          "Alert service [Scheduler] - FTP upload : the video file:"}},
        {ClipBank::Motion,
         {"Alert service [Motion Detection] - Send the email with the video file ",
          "Alert service [Motion Detection] - FTP upload : the video file-"}},
    };
    const AlertClip& clip = Clip(slot, *bank);
    // No clip of this bank has finished yet, so there is nothing to deliver.
    if (!clip.FinishedFiles()) return;
    const auto& logs = kLogs.at(*bank);
    ClipFiles order;
    // Finish keeps the deliveries along with the files, which lets this run after the clip itself
    // has ended. The settings, in contrast, are those the camera has now.
    order.deliveries = clip.FinishedDeliveries();
    order.cameraIndex = m_host.cameraIndex(slot);
    order.settings = camera->m_alertType;
    order.slot = slot;
    order.files = clip.FinishedFiles()->Written();
    order.mailLine = logs.first;
    order.ftpLine = logs.second;
    m_host.deliver(order);
}

int AlertEngine::RecordVideo(int slot, const std::string& purpose, int64_t now) {
    if (!IsSlot(slot) || !m_host.camera(slot)) return 0;
    // Success also covers joining a clip that already records, in which case the name is that of
    // the running file.
    const std::string name = StartClip(slot, purpose, ClipDelivery::Video, now);
    if (name.empty()) {
        m_host.log(kStartText + m_host.videoFileName(slot) + " failed.");
        return 0;
    }
    m_host.log(kStartText + name);
    return 1;
}

int AlertEngine::SendEmail(int slot, const std::string& purpose, int64_t now) {
    if (!IsSlot(slot)) return 0;
    const CCameraData* camera = m_host.camera(slot);
    if (!camera) return 0;
    // Copied out first, because starting a clip or taking a snapshot may invalidate the camera
    // pointer.
    const int attachType = camera->m_alertType.m_nAttachType;
    if (attachType == 1) {
        const std::string name = StartClip(slot, purpose, ClipDelivery::Email, now);
        const std::string text = kStartText + (name.empty() ? m_host.videoFileName(slot) : name) +
                                 " which will be sent by email after finishing the record";
        m_host.log(name.empty() ? text + " failed." : text);
        // Zero here means that no mail is queued yet, whether or not the clip started; the mail is
        // sent when the clip ends.
        return 0;
    }
    const auto [saved, file] = m_host.snapshot(slot);
    if (!saved) return 0;
    const int queued = attachType == 0 ? m_host.mail(m_host.cameraIndex(slot), {file}, std::string()) : 1;
    m_host.log("Alert service - Send the email with the snapshot file " + file);
    return queued;
}

int AlertEngine::UploadFtp(int slot, const std::string& purpose, int64_t now) {
    if (!IsSlot(slot)) return 0;
    const CCameraData* camera = m_host.camera(slot);
    if (!camera) return 0;
    if (camera->m_alertType.m_nFtpFileType == 1) {
        const std::string name = StartClip(slot, purpose, ClipDelivery::Ftp, now);
        const std::string text = kStartText + (name.empty() ? m_host.videoFileName(slot) : name) +
                                 " which will be upload to the FTP server after finishing the record";
        m_host.log(name.empty() ? text + " failed." : text);
        // As with mail, zero only says that no upload is queued yet.
        return 0;
    }
    const std::string text = "Alert service - FTP upload : snap shot the file";
    const auto [saved, file] = m_host.snapshot(slot);
    if (!saved) {
        m_host.log(text + file + " failed.");
        return 0;
    }
    // The snapshot may have changed the camera list: the settings are read again.
    camera = m_host.camera(slot);
    // The file type is checked again as well: if it changed while the snapshot was taken, the
    // picture is not uploaded.
    if (!camera || camera->m_alertType.m_nFtpFileType != 0) return 0;
    return m_host.upload(camera->m_alertType, slot, file, text + file);
}

int AlertEngine::PlaySound(int index, const std::string& file) {
    std::string played = file;
    std::string lead = "Test service - ";
    // An index of zero or more names a slot whose camera chooses the sound, and `file` is ignored.
    // A negative index plays `file` itself.
    if (index >= 0) {
        const CCameraData* camera = IsSlot(index) ? m_host.camera(index) : nullptr;
        if (!camera) return 0;
        const CAlertType& a = camera->m_alertType;
        played = a.m_nSoundType == 1 ? a.m_strWavFile : std::string();
        // A sound-file alert without a file falls back to the default sound, and if that is empty
        // too, to the computer tone below.
        if (a.m_nSoundType == 1 && played.empty()) played = m_host.defaultSound();
        lead = "Alert service - ";
    }
    const bool ok = played.empty() ? m_sound.PlaySound(MakeTone(200, 300)) : m_sound.PlayWavFile(played);
    // An index of -1 plays without logging; any other negative index logs as a test.
    if (index != -1) {
        const std::string text =
            played.empty() ? lead + "Play the computer alarm" : lead + "Play the sound file:" + played;
        m_host.log(ok ? text : text + " failed.");
    }
    return ok ? 1 : 0;
}
