#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/CameraData.h"
#include "engine/alerts/AlertActions.h"
#include "engine/alerts/AlertDeliveries.h"
#include "engine/alerts/AlertSlots.h"
#include "engine/recording/DiskSpaceGuard.h"
#include "engine/recording/FileClose.h"
#include "engine/recording/RecordPurpose.h"
#include "platform/app/Sound.h"
#include "platform/media/Frame.h"

// A clip's recording as its start left it.
struct ClipRecording {
    bool started = false;
    std::string name;                       // the file it was to write, started or not
    std::shared_ptr<RecordingFiles> files;  // the files it goes on in; null when not started
};

// What the alert engine reads of its owner and tells it, filled once. UI thread.
struct AlertEngineHost {
    std::function<const CCameraData*(int slot)> camera;  // null when the slot shows none
    std::function<int(int slot)> cameraIndex;
    std::function<bool(int slot)> servicesOn;
    std::function<int(int slot)> device;  // the slot's capture device; -1 when none
    std::function<std::shared_ptr<const Frame>(int device)> latestFrame;
    std::function<int64_t()> periodOrigin;  // the settings' creation time the cycle rules count from
    std::function<bool()> remoteMonitorEnabled;

    std::function<void(const std::string& line)> log;
    // Carries out an action fired for `purpose` ("motion", "period", "scheduler").
    std::function<void(AlertAction action, int slot, const std::string& purpose)> fire;
    // The motion and hold ticks: whether they run; start those not running; stop both.
    std::function<bool()> ticking;
    std::function<void()> startTicks;
    std::function<void()> stopTicks;

    // A clip's recording: started (flagged as running), ended now (null when none ran; `merge` puts
    // the cached seconds in front), dropped undelivered; the slot's merge flag brought up to date.
    std::function<ClipRecording(RecordPurpose purpose, int slot)> startRecording;
    std::function<std::shared_ptr<const FileClose>(RecordPurpose purpose, int slot, bool merge)> endRecording;
    std::function<void(RecordPurpose purpose, int slot)> dropRecording;
    std::function<void(int slot)> mergeSettled;
    // The name the slot's last recording start gave.
    std::function<std::string(int slot)> videoFileName;
    // A camera's line logged in the order of its events, once `after` (when any) is finished.
    std::function<void(const std::string& camera, std::shared_ptr<const FileClose> after,
                       std::function<std::string(int result)> line)>
        logAfter;
    std::function<void(std::shared_ptr<const FileClose> closing, std::function<void(int result)> then)>
        afterClose;
    std::function<void(const ClipFiles& clip)> deliver;

    // The slot's snapshot for a delivery: whether it was saved, and its name (the failed one's too).
    std::function<std::pair<bool, std::string>(int slot)> snapshot;
    std::function<int(int cameraIndex, const std::vector<std::string>& files, const std::string& doneLog)>
        mail;
    std::function<int(const CAlertType& settings, int slot, const std::string& file,
                      const std::string& doneLog)>
        upload;

    // A fired scheduler entry's new text, stored in the camera list.
    std::function<void(int cameraIndex, size_t entry, const std::string& text)> rewriteEntry;
    // Remote monitoring of the slot started or stopped: whether it did.
    std::function<bool(bool start, int slot)> monitor;
    std::function<void()> refreshView;
    std::function<std::string()> defaultSound;  // the sound file a camera's own sound falls back on
};

// The alert engine: the services of each slot, the motion tick with its once-a-second step (clip
// ends, scheduler, period rule), the hold tick, and the alert clips of the three banks. Time comes
// in as wall-clock seconds. UI thread.
class AlertEngine {
public:
    explicit AlertEngine(AlertEngineHost host) : m_host(std::move(host)) {}

    // The slot's services started (its next motion tick only takes the reference) or stopped (its
    // clips end undelivered, motion first).
    void ServicesStarted(int slot);
    void ServicesStopped(int slot);
    // The ticks, when a slot whose services run has anything they act on.
    void StartTicks();
    // The ticks stop when no services run and no clip waits for its end.
    void StopTicksIfIdle();

    // Every tenth of a second: motion of each slot; each tenth call the once-a-second step.
    void MotionTick(int64_t now);
    // Every second: the holds count down; a slot whose holds were set takes a new reference.
    void HoldTick();
    void DetectMotion(int slot, int64_t now);
    // The work that measures a capture device's pictures for the motion ticks on its capture thread
    // (CCaptureGraph::SetPictureWork); nothing for a device index out of range.
    std::function<void(Frame&)> CaptureWork(int device);
    void FirePeriodAlerts(const CCameraData& camera, int slot, int64_t now);
    void FireSchedulerEvents(const CCameraData& camera, int slot, int cameraIndex, int64_t now);

    // Starts the slot's clip of `purpose` for `delivery`, begun at `since`; a clip recording takes
    // the delivery on. Its file name; empty when it did not start.
    std::string StartClip(int slot, const std::string& purpose, ClipDelivery delivery, int64_t since);
    // The slot's clips as long as their deliveries ask end.
    void EndClips(int slot, int64_t now);
    // Ends the bank's clip now, long enough or not: recording ended, merge asked for, deliveries made.
    void EndClip(int slot, ClipBank bank);
    // A clip the disk tick stopped goes on in a new file for the rest of its time.
    void ResumeClip(const DiskSpaceGuard::Stopped& stopped);
    // A slot's merged clip of `purpose` delivered again, as its clip was (e-mail and FTP).
    void DeliverMergedClip(int slot, RecordPurpose purpose);

    // Plays the camera's sound of slot `index`, or `file` (the computer alarm when empty) for a
    // test; index -1 logs nothing. 1 when it plays.
    int PlaySound(int index, const std::string& file);
    // The actions that record: 1 when done, 0 when not (a clip's mail or upload is sent later).
    int RecordVideo(int slot, const std::string& purpose, int64_t now);
    int SendEmail(int slot, const std::string& purpose, int64_t now);
    int UploadFtp(int slot, const std::string& purpose, int64_t now);

    AlertClip& Clip(int slot, ClipBank bank) { return m_state.bySlot[static_cast<size_t>(slot)].Clip(bank); }
    SoundPlayer& Sound() { return m_sound; }

private:
    AlertEngineHost m_host;
    AlertState m_state;
    SoundPlayer m_sound;
};
