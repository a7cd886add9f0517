// The alert engine without a hub: which ticks fire which actions, and when an alert clip ends and
// what its deliveries are given. Time is the wall-clock seconds each tick is handed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "engine/alerts/AlertEngine.h"
#include "tests/kit/TempFolder.h"

namespace {

// 2024-03-03 is a Sunday; the tests run in UTC.
constexpr int64_t kSunday0000 = 1709424000;
// At(9, 30, 5) is Sunday midnight plus 34200 and 5 seconds, so it reads as 09:30:05 UTC. The day
// is fixed at Sunday here.
constexpr int64_t At(int hour, int minute, int second = 0) {
    return kSunday0000 + hour * 3600 + minute * 60 + second;
}

// One call of the hub's fire callback. The defaulted comparison takes in action, slot and purpose,
// so comparing two lists of these also checks the order in which the actions fired.
struct Fired {
    AlertAction action;
    int slot;
    std::string purpose;
    bool operator==(const Fired&) const = default;
};

// The hub as the engine sees it: slot 0 shows camera 0 on device 0.
class FakeHub {
public:
    // The camera callback hands out the address of the first element and the tests change it in
    // place. Growing this list while an engine is in use could leave that address dangling.
    std::vector<CCameraData> cameras{1};
    // Indexed by slot and false at first, so a test that expects alerts has to turn slot 0 on
    // itself.
    std::array<bool, kSlotCount> on{};
    // The picture the next DetectMotion sees. It is null until a test sets it.
    std::shared_ptr<const Frame> frame;
    std::vector<std::string> log;
    std::vector<Fired> fired;
    // Stands for the timer. No timer runs behind it: startTicks and stopTicks just flip the flag,
    // and the tests call the tick methods by hand.
    bool ticking = false;
    int tickStops = 0;
    int64_t origin = 0;
    // Kept apart so that a test can tell a clip that ended in the regular way from one that was
    // dropped without delivery.
    std::vector<std::pair<RecordPurpose, int>> started, ended, dropped;
    std::vector<ClipFiles> delivered;
    // Serves both as the name of a started recording and as the answer of videoFileName, so a
    // refused start can be logged with the same name.
    std::string nextName = "clip.avi";
    bool refuseStart = false;
    // The same object that the last started recording was given. A test adds names to it later to
    // play a recording that goes on in a further file.
    std::shared_ptr<RecordingFiles> files;

    // The callbacks hold a pointer to this hub, so the hub must outlive the engine built from them
    // and must not be moved or copied into another place meanwhile.
    AlertEngineHost Host() {
        AlertEngineHost h;
        h.camera = [this](int s) -> const CCameraData* {
            return s == 0 && !cameras.empty() ? &cameras[0] : nullptr;
        };
        h.cameraIndex = [](int s) { return s == 0 ? 0 : -1; };
        h.servicesOn = [this](int s) { return on[static_cast<size_t>(s)]; };
        h.device = [](int s) { return s == 0 ? 0 : -1; };
        h.latestFrame = [this](int) { return frame; };
        h.periodOrigin = [this] { return origin; };
        h.remoteMonitorEnabled = [] { return true; };
        h.log = [this](const std::string& line) { log.push_back(line); };
        h.fire = [this](AlertAction a, int s, const std::string& p) { fired.push_back({a, s, p}); };
        h.ticking = [this] { return ticking; };
        h.startTicks = [this] { ticking = true; };
        h.stopTicks = [this] {
            ticking = false;
            ++tickStops;
        };
        // A refused start still carries the name but leaves started false and the files null, and
        // it is not entered in the list of starts.
        h.startRecording = [this](RecordPurpose p, int s) {
            ClipRecording r;
            r.name = nextName;
            if (refuseStart) return r;
            started.emplace_back(p, s);
            r.started = true;
            files = std::make_shared<RecordingFiles>(nextName);
            r.files = files;
            return r;
        };
        // There is no real file to close, so a null close is returned. afterClose and logAfter
        // ignore it and run their callbacks at once with 0, which lets a test see the deliveries
        // and the end line as soon as the tick returns.
        h.endRecording = [this](RecordPurpose p, int s, bool) {
            ended.emplace_back(p, s);
            return std::shared_ptr<const FileClose>();
        };
        h.dropRecording = [this](RecordPurpose p, int s) { dropped.emplace_back(p, s); };
        h.mergeSettled = [](int) {};
        h.videoFileName = [this](int) { return nextName; };
        h.logAfter = [this](const std::string&, std::shared_ptr<const FileClose>,
                            std::function<std::string(int)> line) { log.push_back(line(0)); };
        h.afterClose = [](std::shared_ptr<const FileClose>, std::function<void(int)> then) { then(0); };
        h.deliver = [this](const ClipFiles& clip) { delivered.push_back(clip); };
        h.snapshot = [](int) { return std::make_pair(true, std::string("snap.jpg")); };
        h.mail = [](int, const std::vector<std::string>&, const std::string&) { return 1; };
        h.upload = [](const CAlertType&, int, const std::string&, const std::string&) { return 1; };
        // Writes into the camera's own list, the one the engine reads through the camera callback.
        // The next step therefore meets the entry in its new state, which is what keeps it from
        // firing twice.
        h.rewriteEntry = [this](int c, size_t i, const std::string& text) {
            cameras[static_cast<size_t>(c)].m_schedulerEvents[i] = text;
        };
        h.monitor = [](bool, int) { return true; };
        h.refreshView = [] {};
        h.defaultSound = [] { return std::string(); };
        return h;
    }
};

// A camera that can detect motion but has no action checked. Each test switches on what it needs,
// so an unexpected action shows up as a failure.
CCameraData Camera() {
    CCameraData c;
    c.m_strName = "Front";
    c.m_bEnabled = 1;
    c.m_strStatus = "Available";
    c.m_bMotionAlerts = 1;
    c.m_nSensitivity = 5;
    // With 0 the hour grid plays no part, so the other tests may use whatever hour they like.
    c.m_bCheckedHoursOnly = 0;
    c.m_bMotionSound = 0;  // the defaults sound and snap on motion
    c.m_bMotionSnap = 0;
    return c;
}

// An evenly filled picture. Two pictures of the same grey differ nowhere and two of different
// greys differ in every byte, so the outcome of a comparison does not hang on a borderline motion
// level.
std::shared_ptr<const Frame> Picture(uint8_t grey) {
    auto f = std::make_shared<Frame>(32, 24);
    std::fill(f->data.begin(), f->data.end(), grey);
    return f;
}

class AlertEngineTest : public ::testing::Test {
protected:
    // The alert times are read as local time. Without the fixed zone, At(9, 30) would be another
    // hour on a machine set to another zone, and tzset is needed for the C library to take the new
    // value up.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        hub.cameras[0] = Camera();
        hub.on[0] = true;
    }
    // One second of motion ticks, the last of them the once-a-second step.
    void Second(int64_t now) {
        // The engine finds its once-a-second step by counting calls, not by looking at the time,
        // so ten calls with the same time make up one second.
        for (int i = 0; i < 10; ++i) engine.MotionTick(now);
    }
    // Must stay declared before the engine: members are built in this order and destroyed in
    // reverse, so the hub is there for as long as the engine can call it.
    FakeHub hub;
    AlertEngine engine{hub.Host()};
};

// DetectMotion compares the current picture with the one before, and a fired action is then held
// until HoldTick has counted its delay down. The steps run on one engine, so each starts from the
// reference picture and the holds that the earlier ones left.
TEST_F(AlertEngineTest, MotionFiresTheCheckedActionsInTheirOrderAndHoldsThem) {
    hub.cameras[0].m_bMotionVideo = 1;
    hub.cameras[0].m_bMotionSnap = 1;
    hub.cameras[0].m_bMotionEmail = 1;
    // A delay of 1 is over at the second hold tick, while a delay of 5 would take six. The steps
    // make two hold ticks in all, so the snapshot comes free and the video and e-mail do not.
    hub.cameras[0].m_nSnapDelay = 1;
    hub.cameras[0].m_nVideoDelay = 5;
    hub.cameras[0].m_nEmailDelay = 5;
    engine.ServicesStarted(0);
    EXPECT_TRUE(hub.ticking);

    struct Step {
        const char* what;
        uint8_t grey;   // the picture the tick sees
        int holdTicks;  // hold ticks before it
        std::vector<Fired> fired;
    };
    // From the third step on the grey changes each time between 0 and 200. Motion is thus present
    // in all of these steps, and a step that fires nothing can owe that only to the holds.
    const Step steps[] = {
        {"the first tick only takes the reference", 0, 0, {}},
        {"the same picture is no motion", 0, 0, {}},
        {"a changed picture fires snapshot, e-mail, video",
         200,
         0,
         {{AlertAction::Snapshot, 0, "motion"},
          {AlertAction::Email, 0, "motion"},
          {AlertAction::Video, 0, "motion"}}},
        {"held: another change fires nothing", 0, 0, {}},
        {"a delay of 1 holds for two hold ticks", 200, 1, {}},
        {"the snapshot's hold is released, the others are not", 0, 1, {{AlertAction::Snapshot, 0, "motion"}}},
    };
    for (const Step& step : steps) {
        // Cleared so that the comparison sees this step's actions alone. The log is left to grow,
        // because its first line is checked at the end.
        hub.fired.clear();
        // The hold ticks come before the picture is looked at, so a hold that runs out here
        // already lets the action fire in this same step.
        for (int i = 0; i < step.holdTicks; ++i) engine.HoldTick();
        hub.frame = Picture(step.grey);
        engine.DetectMotion(0, At(12, 0));
        EXPECT_EQ(hub.fired, step.fired) << step.what;
    }
    // The very first line belongs to the snapshot, so neither starting the services nor the two
    // quiet steps logged anything, and the snapshot is logged ahead of the e-mail and the video.
    EXPECT_EQ(hub.log.front(), "[Motion Detection] Front-starts the taking snapshots alert.");
}

// Each case gets a hub and an engine of its own, so the count of ticks starts at zero and no hold
// or fired rule carries over from the case before.
TEST_F(AlertEngineTest, WhatTheOnceASecondStepFires) {
    struct Case {
        const char* what;
        // Runs before the engine is built, on a camera fresh from Camera().
        std::function<void(CCameraData&, FakeHub&)> setUp;
        int64_t now;
        std::vector<Fired> fired;
        std::vector<std::string> entries;  // the scheduler entries afterwards
    };
    const Case cases[] = {
        {"a period rule due fires its actions",
         [](CCameraData& c, FakeHub&) {
             c.m_bPeriodAlerts = 1;
             c.m_nPeriodKind = 0;  // hourly, at the minute
             // The time handed in is 09:30:05. The rule matches the whole minute, not just its
             // first second, so it is due here and no longer at 09:31:05.
             c.m_nPeriodMinute = 30;
             c.m_bPeriodSnap = 1;
             c.m_bPeriodSound = 1;
         },
         At(9, 30, 5),
         {{AlertAction::Snapshot, 0, "period"}, {AlertAction::Sound, 0, "period"}},
         {}},
        {"a period rule not due fires nothing",
         [](CCameraData& c, FakeHub&) {
             c.m_bPeriodAlerts = 1;
             c.m_nPeriodKind = 0;
             c.m_nPeriodMinute = 30;
             c.m_bPeriodSnap = 1;
         },
         At(9, 31, 5),
         {},
         {}},
        {"a scheduler entry due fires once and is ended",
         [](CCameraData& c, FakeHub&) {
             c.m_bSchedulerOn = 1;
             // At 09:30 the first entry is due and the second is a minute away. Just the first is
             // rewritten, and of it the last field alone. The two spellings of the ready state
             // both have to be understood.
             c.m_schedulerEvents = {"2024-03-03|09:30|Fire Email Alert|Ready",
                                    "2024-03-03|09:31|Fire URL Alert|ready"};
         },
         At(9, 30, 5),
         {{AlertAction::Email, 0, "scheduler"}},
         {"2024-03-03|09:30|Fire Email Alert|End", "2024-03-03|09:31|Fire URL Alert|ready"}},
        {"outside the camera's alert hours nothing fires",
         [](CCameraData& c, FakeHub&) {
             c.m_bCheckedHoursOnly = 1;
             // No hour is checked, so the due entry is passed over. It must stay ready and not be
             // ended, since it has not fired.
             for (auto& day : c.m_hourGrid)
                 for (int32_t& hour : day) hour = 0;
             c.m_bSchedulerOn = 1;
             c.m_schedulerEvents = {"2024-03-03|09:30|Fire Email Alert|ready"};
         },
         At(9, 30, 5),
         {},
         {"2024-03-03|09:30|Fire Email Alert|ready"}},
        {"in the camera's alert hours it fires",
         [](CCameraData& c, FakeHub&) {
             c.m_bCheckedHoursOnly = 1;
             for (auto& day : c.m_hourGrid)
                 for (int32_t& hour : day) hour = 0;
             // The first index is the weekday counted from Sunday as 0, the second the hour, so
             // 09:30:05 falls into this one cell.
             c.m_hourGrid[0][9] = 1;  // Sunday 9 o'clock
             c.m_bSchedulerOn = 1;
             c.m_schedulerEvents = {"2024-03-03|09:30|Fire Snapshot Alert|ready"};
         },
         At(9, 30, 5),
         {{AlertAction::Snapshot, 0, "scheduler"}},
         {"2024-03-03|09:30|Fire Snapshot Alert|End"}},
        {"services off: nothing fires",
         [](CCameraData& c, FakeHub& h) {
             // The entry is due, yet with the slot's services off it neither fires nor is ended.
             h.on[0] = false;
             c.m_bSchedulerOn = 1;
             c.m_schedulerEvents = {"2024-03-03|09:30|Fire Email Alert|ready"};
         },
         At(9, 30, 5),
         {},
         {"2024-03-03|09:30|Fire Email Alert|ready"}},
    };
    for (const Case& c : cases) {
        FakeHub h;
        h.cameras[0] = Camera();
        h.on[0] = true;
        c.setUp(h.cameras[0], h);
        AlertEngine e{h.Host()};
        // Nine ticks stop just short of the step. A failure here means that the step comes too
        // early, whatever the rule says.
        for (int i = 0; i < 9; ++i) e.MotionTick(c.now);
        EXPECT_TRUE(h.fired.empty()) << c.what << ": only the tenth tick is the once-a-second step";
        e.MotionTick(c.now);
        EXPECT_EQ(h.fired, c.fired) << c.what;
        EXPECT_EQ(h.cameras[0].m_schedulerEvents, c.entries) << c.what;
        // Ten more ticks at the same time bring a second step within the same minute. The list is
        // not cleared, so a repeated action would make it longer than expected.
        for (int i = 0; i < 10; ++i) e.MotionTick(c.now);
        EXPECT_EQ(h.fired, c.fired) << c.what << ": fired once";
    }
}

// A clip runs for the longest length among the deliveries it was started for: 10 seconds for
// video, 20 for e-mail, 5 for FTP. FTP alone ends at 5, which shows that the lengths of deliveries
// not asked for do not count.
TEST_F(AlertEngineTest, AClipEndsOnTheStepWhenItsLongestDeliveryIsLongEnough) {
    CAlertType& a = hub.cameras[0].m_alertType;
    a.m_nClipSeconds = 10;
    a.m_nMailVideoSeconds = 20;
    a.m_nFtpVideoSeconds = 5;
    struct Case {
        const char* what;
        std::vector<ClipDelivery> deliveries;
        int64_t seconds;  // after its start
        bool ended;
    };
    const Case cases[] = {
        {"video, short of its length", {ClipDelivery::Video}, 9, false},
        {"video, at its length", {ClipDelivery::Video}, 10, true},
        {"ftp alone", {ClipDelivery::Ftp}, 5, true},
        {"video and e-mail wait for the e-mail's length",
         {ClipDelivery::Video, ClipDelivery::Email},
         19,
         false},
        {"video and e-mail at the e-mail's length", {ClipDelivery::Video, ClipDelivery::Email}, 20, true},
    };
    const int64_t start = At(10, 0);
    for (const Case& c : cases) {
        FakeHub h;
        // Takes over the clip lengths set above. The fixture's own engine is not used in this
        // test.
        h.cameras[0] = hub.cameras[0];
        h.on[0] = true;
        AlertEngine e{h.Host()};
        // The second start finds the clip running and gets the same name back. It joins that clip
        // instead of asking the hub for another recording.
        for (ClipDelivery d : c.deliveries)
            EXPECT_EQ(e.StartClip(0, "period", d, start), "clip.avi") << c.what;
        EXPECT_EQ(h.started.size(), 1u) << c.what << ": a clip recording takes a later delivery on";
        EXPECT_TRUE(h.ticking) << c.what;
        // The tenth tick is the step that compares the time with the clip's length. For video with
        // e-mail, 19 seconds leave it running and 20 end it.
        for (int i = 0; i < 10; ++i) e.MotionTick(start + c.seconds);
        EXPECT_EQ(!h.ended.empty(), c.ended) << c.what;
        EXPECT_EQ(e.Clip(0, ClipBank::Period).Recording(), !c.ended) << c.what;
        // A clip still running has delivered nothing, so the remaining checks apply to ended clips
        // alone.
        if (!c.ended) continue;
        ASSERT_EQ(h.delivered.size(), 1u) << c.what;
        EXPECT_EQ(h.delivered[0].deliveries, c.deliveries) << c.what;
        EXPECT_EQ(h.delivered[0].files, std::vector<std::string>{"clip.avi"}) << c.what;
        EXPECT_EQ(h.delivered[0].mailLine, "[Period Alert Service] - Send the email with the video file ")
            << c.what;
        // With the services on the ticks go on; off, the ended clip was the last thing they waited for.
        h.on[0] = false;
        e.StopTicksIfIdle();
        EXPECT_FALSE(h.ticking) << c.what;
    }
}

// The recording is given three file names but just two of the files exist. The test uses a real
// folder because a file that was never written has to be left out of the delivery and of the end
// line.
TEST_F(AlertEngineTest, AClipThatWentOnInNewFilesDeliversEachAndNamesTheLastInItsEndLine) {
    const TempFolder folder("kv-alert-clip");
    const std::string first = (folder.Path() / "clip.avi").string();
    const std::string second = (folder.Path() / "clip-1.avi").string();
    const std::string refused = (folder.Path() / "clip-2.avi").string();
    for (const std::string& f : {first, second}) std::ofstream(f) << "avi";
    hub.nextName = first;
    hub.cameras[0].m_alertType.m_nClipSeconds = 1;

    ASSERT_EQ(engine.RecordVideo(0, "motion", At(10, 0)), 1);
    EXPECT_EQ(hub.log.back(), "Alert service - Start to record the video file " + first);
    // Joins the clip that RecordVideo began, so the one recording is later delivered as video and
    // by FTP.
    engine.StartClip(0, "motion", ClipDelivery::Ftp, At(10, 0));
    // The engine was handed this same object when the recording started, so names added now are
    // known to it when the clip ends.
    hub.files->Add(second);
    hub.files->Add(refused);  // never written: the disk refused it
    // Sixty seconds after the start, well past the video's 1 second. No FTP length is set here, so
    // the default must not be above 60 for the clip to end.
    Second(At(10, 1));

    ASSERT_EQ(hub.delivered.size(), 1u);
    // A copy, not a reference: DeliverMergedClip appends to the list, which may move its elements.
    const ClipFiles clip = hub.delivered[0];
    EXPECT_EQ(clip.deliveries, (std::vector<ClipDelivery>{ClipDelivery::Video, ClipDelivery::Ftp}));
    EXPECT_EQ(clip.files, (std::vector<std::string>{first, second}));
    EXPECT_EQ(clip.ftpLine, "[Motion Detection Alert Service] - FTP upload : the video file-");
    EXPECT_EQ(hub.log.back(), "[Motion Detection Alert Service] - End recording the video file:" + second);

    // The merged clip is delivered again by the deliveries it was made for, with the merge's lines.
    engine.DeliverMergedClip(0, RecordPurpose::Motion);
    ASSERT_EQ(hub.delivered.size(), 2u);
    EXPECT_EQ(hub.delivered[1].files, clip.files);
    EXPECT_EQ(hub.delivered[1].ftpLine, "Alert service [Motion Detection] - FTP upload : the video file-");
}

// Motion and scheduler clips are recorded side by side in one slot, each under its own purpose.
// Stopping the services drops both, motion first, and asks for no regular end.
TEST_F(AlertEngineTest, StoppedServicesDropTheirClipsUndelivered) {
    hub.cameras[0].m_alertType.m_nClipSeconds = 1;
    engine.StartClip(0, "motion", ClipDelivery::Video, At(10, 0));
    engine.StartClip(0, "scheduler", ClipDelivery::Ftp, At(10, 0));
    // Turned off before the call, because the ticks go on for as long as the slot's services are
    // on.
    hub.on[0] = false;
    engine.ServicesStopped(0);
    EXPECT_EQ(hub.dropped, (std::vector<std::pair<RecordPurpose, int>>{{RecordPurpose::Motion, 0},
                                                                       {RecordPurpose::Scheduler, 0}}));
    EXPECT_FALSE(hub.ticking);
    // Five minutes on, the motion clip would be long past its 1 second. Nothing may be delivered
    // from a clip that was dropped.
    Second(At(10, 5));
    EXPECT_TRUE(hub.delivered.empty());
}

TEST_F(AlertEngineTest, ARefusedStartIsLoggedWithTheNameItWasToHave) {
    hub.refuseStart = true;
    hub.nextName = "refused.avi";
    struct Case {
        const char* what;
        std::function<int()> act;
        std::string line;
    };
    // With 1 here the e-mail and the FTP upload need a video recorded first, so both reach the
    // refused start instead of sending at once.
    hub.cameras[0].m_alertType.m_nAttachType = 1;
    hub.cameras[0].m_alertType.m_nFtpFileType = 1;
    const Case cases[] = {
        {"video", [&] { return engine.RecordVideo(0, "motion", At(1, 0)); },
         "Alert service - Start to record the video file refused.avi failed."},
        {"e-mail", [&] { return engine.SendEmail(0, "motion", At(1, 0)); },
         "Alert service - Start to record the video file refused.avi which will be sent by email after "
         "finishing "
         "the record failed."},
        {"ftp", [&] { return engine.UploadFtp(0, "period", At(1, 0)); },
         "Alert service - Start to record the video file refused.avi which will be upload to the FTP server "
         "after "
         "finishing the record failed."},
    };
    for (const Case& c : cases) {
        // 0 reports the refusal, where a started video returns 1. The cases share one hub, so the
        // last log line is the one this call wrote.
        EXPECT_EQ(c.act(), 0) << c.what;
        EXPECT_EQ(hub.log.back(), c.line) << c.what;
    }
    EXPECT_FALSE(hub.ticking) << "no clip runs";
}

// ResumeClip takes what was noted about a stopped clip and starts one recording for the deliveries
// it still owed. A refusal is logged like that of a new clip, while a slot whose services are off
// is passed over without a start or a log line.
TEST_F(AlertEngineTest, AClipStoppedForDiskSpaceGoesOnInOneNewFileWithItsDeliveries) {
    struct Case {
        const char* what;
        bool servicesOn;
        bool refuse;
        size_t starts;
        std::string line;  // none: nothing logged
    };
    const Case cases[] = {
        {"resumed", true, false, 1, "Alert service - Start to record the video file new.avi"},
        {"refused again", true, true, 0, "Alert service - Start to record the video file new.avi failed."},
        {"services stopped meanwhile", false, false, 0, ""},
    };
    DiskSpaceGuard::Stopped stopped;
    stopped.slot = 0;
    stopped.purpose = RecordPurpose::Scheduler;
    stopped.since = At(8, 0);
    // A set of deliveries as bits: the delivery with value n sets bit n. Both must come back as
    // pending on the one resumed clip.
    stopped.what =
        (1u << static_cast<unsigned>(ClipDelivery::Video)) | (1u << static_cast<unsigned>(ClipDelivery::Ftp));
    for (const Case& c : cases) {
        FakeHub h;
        h.cameras[0] = Camera();
        h.cameras[0].m_alertType.m_nClipSeconds = 10;
        // The FTP length of 30 outweighs the 10 for video, so the clip that first began at
        // 08:00:00 is long enough at 08:00:30 and not at 08:00:29.
        h.cameras[0].m_alertType.m_nFtpVideoSeconds = 30;
        h.on[0] = c.servicesOn;
        h.refuseStart = c.refuse;
        h.nextName = "new.avi";
        AlertEngine e{h.Host()};
        e.ResumeClip(stopped);
        EXPECT_EQ(h.started.size(), c.starts) << c.what;
        EXPECT_EQ(h.log.empty() ? std::string() : h.log.back(), c.line) << c.what;
        if (c.starts == 0) continue;
        const AlertClip& clip = e.Clip(0, ClipBank::Scheduler);
        EXPECT_TRUE(clip.IsPending(ClipDelivery::Video) && clip.IsPending(ClipDelivery::Ftp)) << c.what;
        // Its time counts from when it first began, not from the resume.
        EXPECT_FALSE(clip.IsLongEnough(h.cameras[0].m_alertType, At(8, 0, 29))) << c.what;
        EXPECT_TRUE(clip.IsLongEnough(h.cameras[0].m_alertType, At(8, 0, 30))) << c.what;
    }
}

}  // namespace
