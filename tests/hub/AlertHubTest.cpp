// The alert engine in the real hub with test-pattern cameras: motion against the sensitivity, the
// period rule and scheduler entries under a fixed clock, and the actions against real mail and FTP
// servers and a real program.
#include <sys/stat.h>

#include <QThread>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "HubFixture.h"
#include "peers/FfProbe.h"
#include "peers/PythonPeer.h"
#include "peers/SmtpPeer.h"
#include "platform/app/Clock.h"
#include "platform/app/MessageBox.h"
#include "platform/net/Socket.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/ScriptedDisk.h"
#include "tests/kit/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

// Atomic because the clock function installed in SetUp reads it from whichever thread asks for the
// time while a test moves it on.
std::atomic<int64_t> g_now{0};
constexpr int64_t k0708 = 1709622490;  // 2024-03-05 07:08:10 UTC, a Tuesday
const std::string kUser = "cam@example.test";
const std::string kPassword = "s3cret pass";

// A short local name for the kit's reader, so the byte comparisons below can take paths as they
// are.
std::string ReadFile(const fs::path& path) {
    return ReadText(path);
}

// Each camera with every trigger and action off; the tests switch on what they look at.
void Quiet(CCameraData& cam) {
    cam.m_bMotionAlerts = 0;
    cam.m_bPeriodAlerts = 0;
    cam.m_bSchedulerOn = 0;
    // The loop walks pointers to members, so one assignment clears all the action flags. A new
    // action flag has to be added to this list by hand, or the tests would start with whatever
    // value the camera settings give it.
    for (int32_t CCameraData::*f :
         {&CCameraData::m_bMotionSound, &CCameraData::m_bMotionVideo, &CCameraData::m_bMotionSnap,
          &CCameraData::m_bMotionEmail, &CCameraData::m_bMotionRun, &CCameraData::m_bMotionUrl,
          &CCameraData::m_bMotionFtp, &CCameraData::m_bPeriodSound, &CCameraData::m_bPeriodVideo,
          &CCameraData::m_bPeriodSnap, &CCameraData::m_bPeriodEmail, &CCameraData::m_bPeriodRun,
          &CCameraData::m_bPeriodUrl, &CCameraData::m_bPeriodFtp})
        cam.*f = 0;
}

class AlertHubTest : public HubFixture {
protected:
    // The zone is forced to UTC because scheduler entries and period rules are written as
    // wall-clock times: in another zone k0708 would not read as 07:08 and nothing would fall due.
    // tzset makes the C library take up the changed variable. The clock is fixed here, before a
    // test starts the hub, so the hub sees 07:08:10 from its first look at the time.
    void SetUp() override {
        HubFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        g_now = k0708;
        SetClockForTest([] { return g_now.load(); });
    }
    // The base goes first, so the hub is still on the test's clock while it shuts down. Taking the
    // clock away earlier would let the time jump from 2024 to the present under running services.
    void TearDown() override {
        HubFixture::TearDown();
        SetClockForTest({});
    }

    // Starts with test cameras (quiet, then `edit`), waits for frames and starts the alert services
    // of every slot.
    void StartAlerting(int n, const std::function<void(CCameraData&)>& edit) {
        // The edit runs after Quiet, so whatever a test switches on stays on, and the rest is
        // known to be off whatever the fixture's camera defaults are.
        ConfigureTestCameras(n, [&](CCameraData& cam) {
            Quiet(cam);
            edit(cam);
        });
        Start();
        ASSERT_EQ(hub->DeviceCount(), n);
        // A camera counts as running once its latest frame is another one than the frame seen
        // first. This matters because alerts take snapshots and clips from these frames: a trigger
        // sent before the first picture would have nothing to store.
        for (int d = 0; d < n; ++d) {
            const Frame first = hub->m_deviceFrames.Latest(d);
            ASSERT_TRUE(WaitUntil([&] { return hub->m_deviceFrames.Latest(d).data != first.data; }));
        }
        // Slot and device numbers are the same here, so slot s shows camera s. The services are
        // started one slot at a time by message, and each start has to be answered before the test
        // goes on.
        for (int s = 0; s < n; ++s) ASSERT_EQ(hub->SendMessage(UWM_START_ALERT, 0, s), kHubDone);
    }

    // Ten motion ticks: one pass of the once-a-second work.
    void OneSecond() {
        // The ticks are sent straight to the hub, so a test need not wait for the real timer.
        // Moving g_now alone does nothing: a time change is noticed at the next pass, which is why
        // the tests set the clock first and call this afterwards.
        for (int i = 0; i < 10; ++i) hub->SendMessage(UWM_MOTION_TICK);
    }

    // Counts lines, not occurrences: a line that holds the text twice adds one. The text may be
    // any part of a line, so a shorter text matches more, for instance a success line's text is
    // also found in the same line ending in a failure.
    int CountLogged(const std::string& text) const {
        int n = 0;
        for (const std::string& line : hub->m_store.m_sysData.m_logLines.Lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    // A reference into the live settings, so a test can change entries or alert settings while the
    // hub runs. It is good only as long as the hub and its camera list stand.
    CCameraData& Camera(int i) { return hub->m_store.m_sysData.m_cameras[static_cast<size_t>(i)]; }

    // The snapshot file the last snapshot line names.
    std::string LastSnapshot() const {
        // Each match overwrites the one before, so the newest line wins. Everything after the lead
        // is taken as the path, which holds for a successful snapshot; a failure line would leave
        // its ending in the result. Empty when no snapshot was logged.
        const std::string lead = "Alert service - Snap the shot to the file:";
        std::string path;
        for (const std::string& line : hub->m_store.m_sysData.m_logLines.Lines())
            if (auto p = line.find(lead); p != std::string::npos) path = line.substr(p + lead.size());
        return path;
    }

    // Builds date, minute, action and state, joined by bars: Entry("Fire Video Alert") gives
    // "2024-03-05|07:08|Fire Video Alert|Ready", which is due at once under the clock set in
    // SetUp. A state other than the default is passed to show how the engine treats it.
    static std::string Entry(const char* action, const char* state = "Ready") {
        return std::string("2024-03-05|07:08|") + action + "|" + state;
    }
};

TEST_F(AlertHubTest, MotionAboveTheSensitivityFiresAndBelowDoesNot) {
    // This test leaves the fixed clock and runs on system time. g_now is set to the same moment,
    // so the two do not disagree while the function is being taken away.
    g_now = std::time(nullptr);
    SetClockForTest({});
    // Both cameras see the same moving test pattern; only the sensitivity differs.
    StartAlerting(2, [](CCameraData& cam) {
        cam.m_bMotionAlerts = 1;
        cam.m_bMotionSnap = 1;
        // The value acts as a threshold the measured motion has to pass: at 0 the pattern's
        // movement is enough, at 100 it is not. The camera name tells the two apart because the
        // same edit is run for both.
        cam.m_nSensitivity = cam.m_strName == "cam1" ? 0 : 100;
    });
    // The tick is sent from inside the wait, since motion shows only between two different
    // pictures and one tick may find no new frame yet. Polling repeats the comparison until the
    // pattern has moved.
    ASSERT_TRUE(WaitUntil([&] {
        hub->SendMessage(UWM_MOTION_TICK);
        return Logged("[Motion Detection] cam1-starts the taking snapshots alert.");
    }));
    EXPECT_FALSE(Logged("[Motion Detection] cam2"));
    // The capture threads measure the pictures the ticks compare.
    EXPECT_TRUE(WaitUntil([&] {
        // Both cameras have to show a measurement. For cam2 this tells a quiet camera from an
        // unmeasured one: its missing log line is then due to its sensitivity and not to pictures
        // that were never compared.
        hub->SendMessage(UWM_MOTION_TICK);
        return hub->m_deviceFrames.Latest(0).levelAgainst != 0 &&
               hub->m_deviceFrames.Latest(1).levelAgainst != 0;
    }));
    const std::string shot = LastSnapshot();
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(fs::exists(shot)) << shot;

    // Held: more motion right away fires nothing until the hold has passed (delay 3: four hold ticks).
    for (int i = 0; i < 3; ++i) {
        // Three rounds of ten motion ticks and one hold tick stay one hold tick short of the four
        // that would release the camera, so motion goes on being seen while the alert is held.
        for (int k = 0; k < 10; ++k) hub->SendMessage(UWM_MOTION_TICK);
        hub->SendMessage(UWM_ALERT_HOLD_TICK);
    }
    // The text stops at the camera name, so it would count a motion line of any action. The one
    // line is the firing from the first wait above.
    EXPECT_EQ(CountLogged("[Motion Detection] cam1"), 1);
}

TEST_F(AlertHubTest, APeriodRuleFiresOnceInItsMinute) {
    StartAlerting(1, [](CCameraData& cam) {
        cam.m_bPeriodAlerts = 1;
        cam.m_nPeriodKind = 1;  // daily at 07:09
        cam.m_nPeriodHour = 7;
        cam.m_nPeriodMinute = 9;
        cam.m_bPeriodSnap = 1;
    });
    const std::string fired = "[Period Fire] cam1-starts the taking snapshots alert.";
    // The count in each step is the running total, not the firings of that step. From 07:08:10,
    // +50 s is 07:09:00 and fires; +60 s is 07:09:10 and +109 s is 07:09:59, both still inside the
    // minute and silent; +120 s is 07:10:10, after it. A rule that compared only hour and minute,
    // without remembering that it had fired, would give 2 at the third step.
    const struct {
        int64_t now;
        int firings;
    } steps[] = {{k0708, 0}, {k0708 + 50, 1}, {k0708 + 60, 1}, {k0708 + 109, 1}, {k0708 + 120, 1}};
    for (const auto& step : steps) {
        g_now = step.now;
        OneSecond();
        EXPECT_EQ(CountLogged(fired), step.firings) << "at " << step.now - k0708 << " s";
    }
    EXPECT_TRUE(fs::exists(LastSnapshot()));
}

TEST_F(AlertHubTest, AReadySchedulerEntryFiresOnceAndEnds) {
    StartAlerting(1, [](CCameraData& cam) {
        cam.m_bSchedulerOn = 1;
        // Three entries for three cases: one that is due and has its state in capitals, one of the
        // same minute that has already ended, and one due a minute later. Only the first may fire,
        // which also shows that the state is read without regard to case.
        cam.m_schedulerEvents = {Entry("Fire Snapshot Alert", "READY"), Entry("Fire URL Alert", "End"),
                                 "2024-03-05|07:09|Fire Snapshot Alert|Ready"};
    });
    // The second pass falls in the same minute, because g_now does not move. It would fire the
    // entry again if the first pass had not changed its state.
    OneSecond();
    OneSecond();
    EXPECT_EQ(CountLogged("[Scheduler Fire] cam1- Starts the taking snapshots alert."), 1);
    EXPECT_EQ(CountLogged("Starts the opening URL alert."), 0);
    // The engine writes the outcome back into the stored entry: READY has become End, while the
    // ended and the not yet due entry keep their text exactly. That changed state is what keeps an
    // entry from running twice.
    EXPECT_EQ(Camera(0).m_schedulerEvents,
              (std::vector<std::string>{Entry("Fire Snapshot Alert", "End"), Entry("Fire URL Alert", "End"),
                                        "2024-03-05|07:09|Fire Snapshot Alert|Ready"}));
    EXPECT_TRUE(fs::exists(LastSnapshot()));
}

// A disk running short ends alert clips as it ends manual recordings: each file closed whole,
// its flag cleared, its end logged; nothing goes on growing.
TEST_F(AlertHubTest, TheDiskGuardEndsRunningAlertClips) {
    StartAlerting(1, [](CCameraData& cam) {
        cam.m_bSchedulerOn = 1;
        // The clock stands still in this test, so the 600 seconds cannot run out. An end line can
        // then come only from the disk guard.
        cam.m_alertType.m_nClipSeconds = 600;
        cam.m_schedulerEvents = {Entry("Fire Video Alert")};
    });
    OneSecond();
    const std::string lead = "Alert service - Start to record the video file ";
    std::string clip;
    // The first start line is kept and later ones are ignored, because clip is filled only while
    // it is empty.
    for (const auto& line : hub->m_store.m_sysData.m_logLines.Lines())
        if (auto p = line.find(lead); p != std::string::npos && clip.empty())
            clip = line.substr(p + lead.size());
    ASSERT_FALSE(clip.empty());
    // The clip needs frames in it before it is stopped, or the frame count further down would say
    // nothing about whether the file was closed properly.
    ASSERT_TRUE(FramesRecorded(10)) << "frames for the clip";

    auto& g = hub->m_store.m_sysData.m_general;
    // The limit is set before the tick is sent, since the guard looks at the settings when the
    // tick arrives. The tick is sent by hand so the test does not depend on the guard's own timer.
    g.m_bVideoMinFree = 1;
    g.m_nVideoMinFreeMB = INT32_MAX;  // more than any disk has
    hub->SendMessage(UWM_DISK_SPACE_TICK);
    // The tick may return before the recording has closed its file, so the test waits for the end
    // line and probes the clip only then.
    EXPECT_TRUE(WaitUntil(
        [&] { return Logged("[Scheduler Alert Service] - End recording the video file:" + clip); }));
    const auto video = peers::ProbeVideo(clip);
    // The message after the check is evaluated only when the check fails, that is when the key
    // exists, so at() does not throw on a good file.
    EXPECT_EQ(video.count("error"), 0u) << video.at("error");
    // A missing frame count is read as "0", which fails the comparison with a clear message
    // instead of letting at() or stoi throw.
    EXPECT_GT(std::stoi(video.count("nb_read_frames") ? video.at("nb_read_frames") : "0"), 0);
    // The size is taken after the end line, and then three more frames pass through the camera. A
    // writer still attached to the file would have added to it by then.
    const auto size = fs::file_size(clip);
    ASSERT_TRUE(FramesTaken(3));
    EXPECT_EQ(fs::file_size(clip), size) << "the clip no longer grows";
}

// A clip the disk guard stopped goes on in a new file once the disk has room again, for the rest
// of its time: it ends when the clip it went on from would have ended.
TEST_F(AlertHubTest, AnAlertClipStoppedShortOfFreeSpaceGoesOnInANewFileForTheRestOfItsTime) {
    StartAlerting(1, [](CCameraData& cam) {
        cam.m_bSchedulerOn = 1;
        cam.m_alertType.m_nClipSeconds = 600;
        cam.m_schedulerEvents = {Entry("Fire Video Alert")};
    });
    OneSecond();
    const std::string lead = "Alert service - Start to record the video file ";
    const std::string end = "[Scheduler Alert Service] - End recording the video file:";
    // The counts of start and end lines serve as the states of this test: 1 and 0 while the first
    // clip runs, 1 and 1 once the guard has stopped it, 2 and 1 after it has gone on in a new
    // file.
    ASSERT_EQ(CountLogged(lead), 1);
    ASSERT_TRUE(FramesRecorded(5));

    auto& g = hub->m_store.m_sysData.m_general;
    g.m_bVideoMinFree = 1;
    g.m_nVideoMinFreeMB = INT32_MAX;  // more than any disk has
    hub->SendMessage(UWM_DISK_SPACE_TICK);
    ASSERT_TRUE(WaitUntil([&] { return CountLogged(end) == 1; }));
    // The clock is moved while the clip is stopped, so the pause counts as part of the clip's 600
    // seconds. It has to move before the limit is lowered, or the recording could go on with
    // another idea of the time left.
    g_now += 300;             // half of its time
    g.m_nVideoMinFreeMB = 1;  // room again
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The disk tick is repeated because one tick need not be enough to bring the recording
            // back. The wait ends with the second start line.
            hub->SendMessage(UWM_DISK_SPACE_TICK);
            return CountLogged(lead) == 2;
        },
        std::chrono::seconds(20)))
        << "the clip did not go on once the disk had room";
    // Here the last start line is wanted, so there is no check for an empty string: the later
    // match replaces the first clip's name.
    std::string resumed;
    for (const auto& line : hub->m_store.m_sysData.m_logLines.Lines())
        if (auto p = line.find(lead); p != std::string::npos) resumed = line.substr(p + lead.size());
    ASSERT_TRUE(FramesRecorded(5));
    EXPECT_TRUE(fs::exists(resumed)) << resumed;

    // The clip began at 0 and 300 s have gone by, so this reaches 599 s: one second short, and the
    // end count stays at the one the guard caused. The next second makes 600 and ends it. Had the
    // new file been given a full length of its own, it would run on to 900 s.
    g_now += 299;
    OneSecond();
    EXPECT_EQ(CountLogged(end), 1) << "ended before its time";
    g_now += 1;
    OneSecond();
    // The end line has to name the new file, since the first file's end line is already in the log
    // and would satisfy a looser search.
    EXPECT_TRUE(WaitUntil([&] { return Logged(end + resumed); }));
    const auto video = peers::ProbeVideo(resumed);
    EXPECT_EQ(video.count("error"), 0u) << video.at("error");
}

// At their disk's minimum free space alert snapshots and clips are refused with their failure
// lines, naming the file they would have written; nothing is written.
TEST_F(AlertHubTest, AlertPicturesAndClipsAreRefusedAtTheMinimumFreeSpace) {
    // Lead and end enclose the file name in each failure line. The e-mail case has the same lead
    // as the video case because with this attachment type the mail carries a clip, so it is
    // refused when the recording starts and under the video limit.
    const struct {
        const char* entry;
        std::string lead, end;
    } cases[] = {
        {"Fire Snapshot Alert", "Alert service - Snap the shot to the file:", " failed"},
        {"Fire Video Alert", "Alert service - Start to record the video file ", " failed."},
        {"Fire Email Alert", "Alert service - Start to record the video file ",
         " which will be sent by email after finishing the record failed."},
    };
    StartAlerting(1, [](CCameraData& cam) {
        cam.m_bSchedulerOn = 1;
        cam.m_alertType.m_nAttachType = 1;  // the mail carries a clip
    });
    auto& g = hub->m_store.m_sysData.m_general;
    const fs::path snaps = dir / "snaps", videos = dir / "videos";
    // The folders are made before anything fires, so a refusal cannot be put down to a missing
    // folder, and fs::is_empty at the end has something to look at; it throws on a path that does
    // not exist.
    fs::create_directories(snaps);
    fs::create_directories(videos);
    g.m_strSnapshotFolder = snaps.string();
    g.m_strVideoFolder = videos.string();
    g.m_bSnapMinFree = g.m_bVideoMinFree = 1;
    g.m_nSnapMinFreeMB = g.m_nVideoMinFreeMB = INT32_MAX;  // more than any disk has
    for (const auto& c : cases) {
        // Each case replaces the entry list and empties the log. Without the clearing, the e-mail
        // case could pick up the video case's line, as both start with the same lead and both end
        // in " failed.".
        Camera(0).m_schedulerEvents = {Entry(c.entry)};
        hub->m_store.m_sysData.m_logLines.Clear();
        OneSecond();
        std::string file;
        // Takes what lies between lead and end. In a line of 100 characters with the lead at 20, a
        // lead of 42 and an end of 7, the name starts at 62 and is 100 - 20 - 42 - 7 = 31
        // characters long. A line that lacks either part is passed over, which leaves the name
        // empty.
        for (const std::string& line : hub->m_store.m_sysData.m_logLines.Lines())
            if (auto p = line.find(c.lead); p != std::string::npos && line.ends_with(c.end))
                file = line.substr(p + c.lead.size(), line.size() - p - c.lead.size() - c.end.size());
        EXPECT_FALSE(file.empty()) << c.entry << ": no failure line";
        // The folder in the name shows which limit and folder applied: the snapshot folder for the
        // first case, the video folder for the other two.
        EXPECT_TRUE(file.starts_with((c.lead.find("Snap") != std::string::npos ? snaps : videos).string()))
            << c.entry << ": " << file;
        EXPECT_FALSE(fs::exists(file)) << c.entry;
    }
    ASSERT_TRUE(FramesTaken(3));  // a refused clip has no frames on their way either
    EXPECT_TRUE(fs::is_empty(snaps));
    EXPECT_TRUE(fs::is_empty(videos));
}

// The motion tick runs only for a camera with something it acts on; the motion upload alone is not.
TEST_F(AlertHubTest, TheTicksStartOnlyForACameraWithATickedAction) {
    // The edits set action flags or entries but leave the triggers off, as Quiet put them: the
    // snapshot and the period upload start the timers while m_bMotionAlerts and m_bPeriodAlerts
    // are 0. The timers follow the ticked actions, not the triggers.
    const struct {
        const char* what;
        std::function<void(CCameraData&)> edit;
        bool ticks;
    } cases[] = {
        {"motion upload only", [](CCameraData& c) { c.m_bMotionFtp = 1; }, false},
        {"nothing", [](CCameraData&) {}, false},
        {"motion snapshot", [](CCameraData& c) { c.m_bMotionSnap = 1; }, true},
        {"period upload", [](CCameraData& c) { c.m_bPeriodFtp = 1; }, true},
        {"scheduler entries", [](CCameraData& c) { c.m_schedulerEvents = {Entry("Fire Snapshot Alert")}; },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAlerting(1, c.edit);
        EXPECT_EQ(hub->IsTimerSet(IDT_MOTION), c.ticks);
        EXPECT_EQ(hub->IsTimerSet(IDT_ALERT_HOLD), c.ticks);
        // Each case shuts the hub down and lets it go, so the next StartAlerting begins with a new
        // one. A timer left running by an earlier case would otherwise make a case that expects
        // none fail.
        hub->ExitApp();
        hub.reset();
    }
    // A slot without a camera is answered like any start, and logged as failed.
    StartAlerting(1, [](CCameraData&) {});
    // The answer does not tell success from failure here, so the slot's state and the log line are
    // checked instead. There is no camera name to put in the line, which accounts for the two
    // spaces before "failed".
    EXPECT_EQ(hub->SendMessage(UWM_START_ALERT, 0, 5), kHubDone);
    EXPECT_EQ(hub->State().slotAlertOn[5], 0);
    EXPECT_TRUE(Logged("Start the alert services for the camera -  failed."));
}

TEST_F(AlertHubTest, StoppedServicesFireNothing) {
    StartAlerting(1, [](CCameraData& cam) {
        cam.m_bSchedulerOn = 1;
        cam.m_schedulerEvents = {Entry("Fire Snapshot Alert")};
    });
    // The first stop ends the services and the second finds nothing to stop. The different answers
    // let a caller tell the two apart.
    EXPECT_EQ(hub->SendMessage(UWM_STOP_ALERT, 0, 0), kHubDone);
    EXPECT_EQ(hub->SendMessage(UWM_STOP_ALERT, 0, 0), kHubRefused) << "not running any more";
    OneSecond();
    // The entry is due but still reads Ready: the pass did not touch it. With the only camera's
    // services stopped, the motion timer has gone as well.
    EXPECT_EQ(Camera(0).m_schedulerEvents[0], Entry("Fire Snapshot Alert"));
    EXPECT_FALSE(hub->IsTimerSet(IDT_MOTION));
}

TEST_F(AlertHubTest, AProgramRunsWithItsSplitArguments) {
    const fs::path out = dir / "args.txt";
    const fs::path script = dir / "alert script.sh";
    // The script writes to a temporary name and renames it when done. A rename within a folder is
    // a single step, so once args.txt exists it is complete and the wait below cannot read half a
    // file. Each argument goes on a line of its own, which makes the splitting visible.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
                          << ".tmp'\nmv '" << out.string() << ".tmp' '" << out.string() << "'\n";
    ::chmod(script.c_str(), 0755);
    StartAlerting(1, [&](CCameraData& cam) {
        cam.m_bSchedulerOn = 1;
        cam.m_schedulerEvents = {Entry("Fire Run Exe Alert")};
        cam.m_alertType.m_strRunProgram = script.string();
        // Quotes keep two words together, the double space must not produce an empty argument, and
        // $HOME must arrive as written because no shell expands it. The program path holds a space
        // too and is not split. The result is three arguments.
        cam.m_alertType.m_strRunParams = "one \"two words\"  $HOME";
    });
    OneSecond();
    EXPECT_TRUE(Logged("Alert service - Run program " + script.string()));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(out); }));
    EXPECT_EQ(ReadFile(out), "one\ntwo words\n$HOME\n");
}

TEST_F(AlertHubTest, AProgramThatCannotStartIsLoggedAsFailed) {
    StartAlerting(1, [&](CCameraData& cam) {
        cam.m_bSchedulerOn = 1;
        // Both entries fall due in the same pass. The second line in the log shows that a program
        // that fails to start does not keep the next entry from being carried out.
        cam.m_schedulerEvents = {Entry("Fire Run Exe Alert"), Entry("Fire URL Alert")};
        cam.m_alertType.m_strRunProgram = (dir / "missing").string();
    });
    OneSecond();
    EXPECT_TRUE(Logged("Alert service - Run program " + (dir / "missing").string() + " failed."));
    EXPECT_TRUE(Logged("Alert service - Open the url link: failed"));
}

// Runs the alert engine against a local SMTP server that stores each message it accepts as a
// numbered file in a spool folder. StartServer has to come before StartMailing, which reads the
// server's port; tests that need a dead server take the port, drop the server and set up the
// camera themselves.
class AlertMailTest : public AlertHubTest {
protected:
    void StartServer(const std::vector<std::string>& extra = {}) {
        peer = peers::StartSmtpPeer(dir / "spool", kUser, kPassword, extra);
        ASSERT_GT(peer->Port(), 0) << "aiosmtpd did not start";
    }
    // The server is taken down before the hub. A delivery still waiting for its answer then loses
    // its connection, and the hub is not shut down with a mail hanging on a server that holds it.
    void TearDown() override {
        peer.reset();
        AlertHubTest::TearDown();
    }
    // A camera that mails its alerts to the peer; `edit` adds the trigger.
    void StartMailing(const std::function<void(CCameraData&)>& edit) {
        StartAlerting(1, [&](CCameraData& cam) {
            CAlertType& a = cam.m_alertType;
            a.m_strSmtpServer = "127.0.0.1";
            a.m_nSmtpPort = peer->Port();
            a.m_nAuthType = 3;
            a.m_strSenderEmail = kUser;
            a.m_strSmtpPassword = kPassword;
            a.m_strRecipient = "guard@example.test";
            a.m_strMailMessage = "Someone at the door";
            cam.m_bSchedulerOn = 1;
            // The test's edit comes last, so it can add entries or override any of the mail
            // settings above.
            edit(cam);
        });
    }
    // Messages are numbered from 1 in the order the server stores them, so Arrived(2) asks for a
    // second mail.
    bool Arrived(int n) const { return fs::exists(dir / "spool" / (std::to_string(n) + ".eml")); }
    // The attachments of message n: file name -> bytes; the subject in `subject`.
    std::map<std::string, std::string> Attachments(int n, std::string* subject = nullptr) {
        // A script takes the stored message apart into a folder of its own for each number, so two
        // messages of one test do not mix. The results are keyed by file name: two attachments of
        // the same name would show up as one. The checks are EXPECT because an ASSERT cannot be
        // used in a function that returns a value.
        const fs::path out = dir / ("parsed" + std::to_string(n));
        EXPECT_EQ(peers::RunScript("mail_parse.py",
                                   {(dir / "spool" / (std::to_string(n) + ".eml")).string(), out.string()}),
                  0);
        if (subject) *subject = ReadFile(out / "subject.txt");
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(out / "attachments"))
            files[e.path().filename().string()] = ReadFile(e.path());
        return files;
    }
    std::unique_ptr<peers::PythonPeer> peer;
};

TEST_F(AlertMailTest, TheSnapshotArrivesByMail) {
    StartServer();
    StartMailing([](CCameraData& cam) { cam.m_schedulerEvents = {Entry("Fire Email Alert")}; });
    OneSecond();
    EXPECT_TRUE(Logged("[Scheduler fire] cam1- Starts the sending email alert."));
    // The hub keeps the name of each slot's latest snapshot; it is compared with the log line and
    // with the name and bytes of the attachment, so all of them have to mean the same file.
    const std::string shot = hub->m_slotSnapshotFileName[0];
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(Logged("Alert service - Send the email with the snapshot file " + shot));
    ASSERT_TRUE(WaitUntil([&] { return Arrived(1); }));
    std::string subject;
    const auto files = Attachments(1, &subject);
    EXPECT_EQ(subject, "Email From Quarvel Pendravel 10.1");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, fs::path(shot).filename().string());
    // The bytes are compared inside EXPECT_TRUE, because EXPECT_EQ would print both pictures into
    // the output when they differ.
    EXPECT_TRUE(files.begin()->second == ReadFile(shot)) << "attachment bytes differ";
    EXPECT_TRUE(WaitUntil(
        [&] { return Logged("Alert service - Email delivery for the camera - cam1 successfully."); }));
}

// The mail and the upload of one second take a snapshot each: two files, each delivered whole, the
// second never written over the first.
TEST_F(AlertMailTest, TheMailAndTheUploadOfOneSecondCarryASnapshotEach) {
    StartServer();
    const fs::path root = dir / "ftproot";
    fs::create_directories(root);
    peers::PythonPeer ftp("ftp_peer.py", {"--root", root.string(), "--user", "up", "--password", "pw"});
    ASSERT_GT(ftp.Port(), 0);
    StartMailing([&](CCameraData& cam) {
        CAlertType& a = cam.m_alertType;
        a.m_strFtpServer = "127.0.0.1";
        a.m_nFtpPort = ftp.Port();
        a.m_strFtpUser = "up";
        a.m_strFtpPassword = "pw";
        // Both entries are due in the same minute and are handled in one pass, so the second
        // snapshot is asked for while the clock still shows the same second. A name made from the
        // time alone would be the same for both.
        cam.m_schedulerEvents = {Entry("Fire Email Alert"), Entry("Fire FTP Alert")};
    });
    OneSecond();
    // Returns what follows the lead in the first line that holds it, or an empty string, which
    // lets the wait below use it as its condition.
    auto named = [&](const std::string& lead) {
        for (const std::string& line : hub->m_store.m_sysData.m_logLines.Lines())
            if (auto p = line.find(lead); p != std::string::npos) return line.substr(p + lead.size());
        return std::string();
    };
    const std::string mailed = named("Alert service - Send the email with the snapshot file ");
    ASSERT_FALSE(mailed.empty());
    // The upload's line comes once the server has the file.
    std::string uploaded;
    ASSERT_TRUE(WaitUntil(
        [&] { return !(uploaded = named("Alert service - FTP upload : snap shot the file")).empty(); }));
    EXPECT_NE(mailed, uploaded);
    // Calling replace_extension without an argument strips the extension: a mailed "a.jpg" becomes
    // "a", and the upload is then expected as "a-1.jpg" in the same folder.
    const fs::path first = fs::path(mailed).replace_extension();
    EXPECT_EQ(uploaded, first.string() + "-1.jpg") << "the second snapshot of the second";

    ASSERT_TRUE(WaitUntil([&] { return Arrived(1); }));
    const auto files = Attachments(1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, fs::path(mailed).filename().string());
    EXPECT_TRUE(files.begin()->second == ReadFile(mailed)) << "the mail carries its own snapshot";
    const fs::path upload = root / fs::path(uploaded).filename();
    // Existence and content are checked together inside the wait, so a file that is there but not
    // yet complete leads to another try and not to a failure.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(upload) && ReadFile(upload) == ReadFile(uploaded); }));
    EXPECT_TRUE(WaitUntil(
        [&] { return Logged("Alert service - FTP delivery for the camera - cam1 successfully."); }));
}

TEST_F(AlertMailTest, AServerThatHoldsTheMailDoesNotHoldTheHub) {
    const fs::path release = dir / "release";
    // With this option the server keeps back its answer to a message until the release file
    // exists. The file 1.held in the spool tells the test that the first message has reached that
    // point.
    StartServer({"--hold-data", release.string()});
    StartMailing([](CCameraData& cam) {
        cam.m_schedulerEvents = {Entry("Fire Email Alert"), Entry("Fire Snapshot Alert")};
    });
    OneSecond();  // returns while the mail is still being sent
    // The server now holds the message; the hub keeps taking commands meanwhile.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir / "spool" / "1.held"); }));
    // A snapshot by command and the second scheduler entry both get through while the mail is
    // stuck. That Arrived(1) is still false afterwards proves they did not just run after the
    // delivery.
    EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, 0), kHubDone);
    EXPECT_TRUE(Logged("[Scheduler Fire] cam1- Starts the taking snapshots alert."));
    EXPECT_FALSE(Arrived(1));
    // Writing one byte creates the release file, and the held message is then stored.
    std::ofstream(release).put('x');
    EXPECT_TRUE(WaitUntil([&] { return Arrived(1); }));
}

TEST_F(AlertMailTest, AMailServerThatCannotBeReachedShowsItsBoxOnTheHubsThread) {
    StartServer();
    // The port is read before the server is dropped. A port that was in use a moment ago and has
    // no listener gives a refused connection on loopback, and so a quick failure.
    const int port = peer->Port();
    peer.reset();  // nothing listens there any more
    std::vector<std::string> boxes;
    bool onHubThread = true;
    unsetenv("KELVANE_AUTO_ANSWER");
    // The variable is unset first so that the box reaches this presenter. The thread flag is
    // joined with its old value, so one box from another thread leaves it false even if a later
    // one is right.
    SetMessageBoxPresenter([&](const std::string& title, const std::string& text, MsgIcon, MsgButtons) {
        onHubThread = onHubThread && QThread::currentThread() == qApp->thread();
        boxes.push_back(title + ": " + text);
        return MsgAnswer::Ok;
    });
    // StartMailing cannot be used here, since it reads the port from the server that has just been
    // dropped.
    StartAlerting(1, [&](CCameraData& cam) {
        cam.m_alertType.m_strSmtpServer = "127.0.0.1";
        cam.m_alertType.m_nSmtpPort = port;
        cam.m_alertType.m_strRecipient = "guard@example.test";
        cam.m_bSchedulerOn = 1;
        cam.m_schedulerEvents = {Entry("Fire Email Alert")};
    });
    OneSecond();
    // The result is kept and the presenter removed before the ASSERT. The presenter refers to
    // local variables, and an ASSERT that left the function first would leave it pointing at
    // things that no longer exist.
    const bool shown = WaitUntil([&] { return !boxes.empty(); });
    SetMessageBoxPresenter(nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(boxes, (std::vector<std::string>{"kelvane: Failed to connect with the SMTP server"}));
    EXPECT_TRUE(onHubThread);
    // A refused delivery used to leave no line at all.
    EXPECT_TRUE(
        WaitUntil([&] { return Logged("Alert service - Email delivery for the camera - cam1 failed."); }));
}

// A mail server that stays down fails every alert: one box stands at a time, holding no window, and
// the failures meanwhile are logged only; once it is closed the failures go on in the log alone,
// until the settings change.
TEST_F(AlertMailTest, OneFailureBoxTellsWhileTheServerStaysDown) {
    StartServer();
    const int port = peer->Port();
    peer.reset();  // nothing listens there any more
    unsetenv("KELVANE_AUTO_ANSWER");
    std::vector<std::string> shown;
    std::function<void()> close;
    // A notice does not wait for an answer: the presenter returns at once and is handed a function
    // to call when the box is closed. Keeping that function makes the box stand for as long as the
    // test likes.
    SetNoticePresenter(
        [&](const std::string& title, const std::string& text, MsgIcon, std::function<void()> closed) {
            shown.push_back(title + ": " + text);
            close = std::move(closed);  // the box stands until the test closes it
        });
    std::vector<std::string> entries;
    for (const char* minute : {"07:08", "07:09", "07:10", "07:11", "07:12", "07:13"})
        entries.push_back(std::string("2024-03-05|") + minute + "|Fire Email Alert|Ready");
    StartAlerting(1, [&](CCameraData& cam) {
        cam.m_alertType.m_strSmtpServer = "127.0.0.1";
        cam.m_alertType.m_nSmtpPort = port;
        cam.m_alertType.m_strRecipient = "guard@example.test";
        cam.m_bSchedulerOn = 1;
        cam.m_schedulerEvents = entries;
    });
    const std::string failed = "Alert service - Email delivery for the camera - cam1 failed.";
    // Moves to the given minute and waits until that minute's failure is in the log. Minute 2 sets
    // 07:10:10 and expects three lines, those of minutes 0, 1 and 2. The minutes have to be taken
    // in order from 0, each once, or the count will not match.
    const auto failAtMinute = [&](int minute) {
        g_now = k0708 + 60 * minute;
        OneSecond();
        return WaitUntil([&] { return CountLogged(failed) == minute + 1; }, std::chrono::seconds(60));
    };
    for (int minute = 0; minute < 3; ++minute) ASSERT_TRUE(failAtMinute(minute)) << minute;
    const std::string box = "kelvane: Failed to connect with the SMTP server";
    // Three deliveries have failed and the first box still stands, so it has to be the only one.
    EXPECT_EQ(shown, std::vector<std::string>{box});
    ASSERT_TRUE(close);
    close();
    // The box is closed now, so nothing on the screen stands in the way of another. The two
    // further failures must still add none, because the settings are the ones already reported.
    for (int minute = 3; minute < 5; ++minute) ASSERT_TRUE(failAtMinute(minute)) << minute;
    EXPECT_EQ(shown, std::vector<std::string>{box}) << "the box came back while the server stayed down";

    // Other settings, down as well: the person is told of them.
    {
        // Port 0 lets the system choose a free port. The listener closes at the end of the block,
        // so the new port is as dead as the old one, and the changed setting is all that sets the
        // next failure apart.
        SocketFd other = ListenTcp("127.0.0.1", 0, 1);
        hub->m_store.m_sysData.m_cameras[0].m_alertType.m_nSmtpPort = LocalPort(other.Get());
    }
    ASSERT_TRUE(failAtMinute(5));
    SetNoticePresenter(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{box, box}));
}

// Alert mails dropped behind a server that takes a mail and never answers: the person is told once
// a run, with why, not only the log, which goes on counting them a minute at a time.
TEST_F(AlertMailTest, DroppedAlertMailsAreToldOnceARun) {
    const fs::path release = dir / "release";
    StartServer({"--hold-data", release.string()});
    constexpr int kMinutes = 40;  // an alert mail a minute: more than the queue holds
    StartMailing([](CCameraData& cam) {
        for (int minute = 0; minute < kMinutes; ++minute) {
            char at[6];
            // Entries start at 07:08 and go up a minute each: minute 39 gives 8 + 39 = 47, so
            // "07:47". The division by 60 would carry into the hour from minute 52 on, should
            // kMinutes grow. The buffer holds five characters and the closing zero.
            std::snprintf(at, sizeof at, "%02d:%02d", 7 + (8 + minute) / 60, (8 + minute) % 60);
            cam.m_schedulerEvents.push_back(std::string("2024-03-05|") + at + "|Fire Email Alert|Ready");
        }
    });
    unsetenv("KELVANE_AUTO_ANSWER");
    std::vector<std::string> shown;
    // The function for closing the box is ignored, so the box counts as standing for the whole
    // run.
    SetNoticePresenter([&](const std::string& title, const std::string& text, MsgIcon,
                           std::function<void()>) { shown.push_back(title + ": " + text); });
    OneSecond();
    // The first mail must be stuck at the server before the clock moves on. From then on nothing
    // leaves the queue, and each of the 39 following minutes adds one more mail until there is no
    // room.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir / "spool" / "1.held"); }));
    for (int minute = 1; minute < kMinutes; ++minute) {
        g_now = k0708 + 60 * minute;
        OneSecond();
    }
    const std::string dropped = "Alert service - Deliveries dropped because the queue is full: ";
    // At least two lines are asked for, not an exact number, because how many mails are dropped
    // depends on the queue's size.
    EXPECT_GE(CountLogged(dropped), 2) << "a line for each minute of drops, as before";
    SetNoticePresenter(nullptr);
    ASSERT_EQ(shown.size(), 1u) << "told once a run";
    EXPECT_EQ(shown[0], std::string(kHubBoxTitle) + ": " + DroppedDeliveriesText(DeliveryJob::Mail));
    EXPECT_NE(shown[0].find("mail server does not take them"), std::string::npos) << "the box says why";
}

TEST_F(AlertMailTest, ThePagesTestWithoutARecipientGetsTheSettingsText) {
    StartServer();
    StartMailing([](CCameraData&) {});
    // A copy is edited and handed over, while the stored settings keep their recipient. The
    // failure below therefore shows that the test mail goes by the settings passed in, not by
    // those of the camera.
    CAlertType edited = Camera(0).m_alertType;
    edited.m_strRecipient.clear();
    // -1 stands for no answer yet, since the callback gives 0 for a failure and 1 for success. The
    // locals it writes to stay in place because the test waits here for the answer.
    int result = -1;
    std::string text;
    hub->TestEmailService(edited, 0, std::string(), [&](int r, const std::string& t) {
        result = r;
        text = t;
    });
    ASSERT_TRUE(WaitUntil([&] { return result != -1; }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text,
              "Successfully connect to the SMTP Email Server, but the server do not accept your email "
              "setting.Please ensure your input is correct.");
    // The snapshot is taken and its line logged although the mail cannot be sent, so this line is
    // no sign of a delivery; the empty spool below is.
    EXPECT_TRUE(
        Logged("Test service - Send the email with the snapshot file " + hub->m_slotSnapshotFileName[0]));
    EXPECT_FALSE(Arrived(1));
}

TEST_F(AlertMailTest, OneClipServesTheVideoAndTheMailAndIsSentWhenTheLongerEnds) {
    StartServer();
    StartMailing([](CCameraData& cam) {
        cam.m_alertType.m_nAttachType = 1;
        cam.m_alertType.m_nClipSeconds = 1;
        cam.m_alertType.m_nMailVideoSeconds = 3;
        // The order counts: the video entry starts the clip and the e-mail entry joins it. The
        // first start line then ends with the bare file name, which the search below takes whole;
        // the e-mail's line has more text after the name.
        cam.m_schedulerEvents = {Entry("Fire Video Alert"), Entry("Fire Email Alert")};
    });
    OneSecond();
    const auto lines = hub->m_store.m_sysData.m_logLines.Lines();
    const std::string lead = "Alert service - Start to record the video file ";
    std::string clip;
    for (const auto& line : lines)
        if (auto p = line.find(lead); p != std::string::npos && clip.empty())
            clip = line.substr(p + lead.size());
    ASSERT_FALSE(clip.empty());
    EXPECT_TRUE(Logged(lead + clip + " which will be sent by email after finishing the record"))
        << "the e-mail joins the running clip";
    ASSERT_TRUE(FramesRecorded(10)) << "frames for the clip";

    // The video's 1 second is over but the mail's 3 are not, so the shared clip has to go on. At 3
    // seconds the longer wish is met, and the clip ends and is sent once.
    g_now = k0708 + 1;
    OneSecond();
    EXPECT_FALSE(Logged("End recording the video file")) << "the e-mail asks for 3 s";
    g_now = k0708 + 3;
    OneSecond();
    EXPECT_TRUE(WaitUntil(
        [&] { return Logged("[Scheduler Alert Service] - End recording the video file:" + clip); }));
    ASSERT_TRUE(WaitUntil([&] { return Arrived(1); }));
    EXPECT_TRUE(WaitUntil(
        [&] { return Logged("[Scheduler Alert Service] - Send the email with the video file " + clip); }));
    const auto files = Attachments(1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, fs::path(clip).filename().string());
    EXPECT_TRUE(files.begin()->second == ReadFile(clip)) << "the finished clip, whole";
    // Two empty files would also compare as equal, so the size is checked as well.
    EXPECT_GT(files.begin()->second.size(), 1000u);

    // The merge of cached seconds delivers the clip again, by the same bank's deliveries.
    hub->m_alertEngine.DeliverMergedClip(0, RecordPurpose::Scheduler);
    ASSERT_TRUE(WaitUntil([&] { return Arrived(2); }));
    EXPECT_TRUE(WaitUntil(
        [&] { return Logged("Alert service [Scheduler] - Send the email with the video file " + clip); }));
    EXPECT_EQ(Attachments(2).count(fs::path(clip).filename().string()), 1u);
    // The clip above belongs to the scheduler, and the motion side has none of its own to deliver.
    // Three more frames are let through before looking, so that a wrong third mail would have had
    // time to come.
    hub->m_alertEngine.DeliverMergedClip(0, RecordPurpose::Motion);  // no motion clip finished: nothing
    ASSERT_TRUE(FramesTaken(3));
    EXPECT_FALSE(Arrived(3));
}

TEST_F(AlertMailTest, StoppingTheServicesEndsAClipWithoutDeliveringIt) {
    StartServer();
    StartMailing([](CCameraData& cam) {
        cam.m_alertType.m_nAttachType = 1;
        cam.m_schedulerEvents = {Entry("Fire Email Alert")};
    });
    OneSecond();
    ASSERT_TRUE(Logged("which will be sent by email after finishing the record"));
    ASSERT_TRUE(FramesRecorded(3));
    // The stop ends the clip early. Moving the clock by a minute and running another pass then
    // gives a delivery that was merely postponed the chance to show itself, and none may arrive.
    EXPECT_EQ(hub->SendMessage(UWM_STOP_ALERT, 0, 0), kHubDone);
    g_now = k0708 + 60;
    OneSecond();
    ASSERT_TRUE(FramesTaken(5));
    EXPECT_FALSE(Arrived(1));
    EXPECT_FALSE(hub->IsTimerSet(IDT_MOTION)) << "no service and no clip left";
}

TEST_F(AlertHubTest, SchedulerServiceEntriesLogTheirLines) {
    StartAlerting(1, [](CCameraData& cam) {
        cam.m_bSchedulerOn = 1;
        // The last entry names an action the engine does not know. It logs nothing but is still
        // marked as ended, so it is not looked at again with every pass.
        cam.m_schedulerEvents = {Entry("Enable Remote Report"),          Entry("Disable Remote Report"),
                                 Entry("Enable Remote Control"),         Entry("Disable Remote Control"),
                                 Entry("Start Remote Video Monitoring"), Entry("Fire Nothing Alert")};
    });
    hub->m_store.m_sysData.m_remoteMonitor.m_bEnabled = 0;
    OneSecond();
    for (const char* line : {"[Scheduler Fire] cam1- Enable remote report services",
                             "[Scheduler Fire] cam1- Disable remote report services",
                             "[Scheduler Fire] cam1- Enable remote control services",
                             "[Scheduler Fire] cam1- Disable remote control services"})
        EXPECT_EQ(CountLogged(line), 1) << line;
    EXPECT_EQ(CountLogged("Remote Video Monitoring"), 0)
        << "a disabled service is started by no entry, silently";
    EXPECT_FALSE(hub->State().slotMonitoring[0]);
    // The last four characters are the bar and the state. Every entry has to be ended, including
    // the one for the disabled service and the unknown one.
    for (const auto& entry : Camera(0).m_schedulerEvents)
        EXPECT_EQ(entry.substr(entry.size() - 4), "|End") << entry;
}

TEST_F(AlertHubTest, ASoundThatCannotPlayIsLoggedAsFailed) {
    const fs::path notWav = dir / "not a sound.wav";
    std::ofstream(notWav) << "plain text";
    const fs::path defaultSound = dir / "sysdata" / "demosnd.wav";
    // fs::remove returns false when there was nothing to remove, so the check also confirms that
    // the fixture had put the sound there and that this is the path that counts.
    ASSERT_TRUE(fs::remove(defaultSound));  // a program folder that lost its default sound
    const struct {
        std::string wav;
        std::string named;
    } cases[] = {
        {notWav.string(), notWav.string()},
        {"", defaultSound.string()},
    };
    // The services start with no entries; each case then puts its sound and its entry into the
    // live settings and runs one pass.
    StartAlerting(1, [](CCameraData& cam) { cam.m_bSchedulerOn = 1; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        Camera(0).m_alertType.m_nSoundType = 1;
        Camera(0).m_alertType.m_strWavFile = c.wav;
        Camera(0).m_schedulerEvents = {Entry("Fire Sound Alert")};
        OneSecond();
        EXPECT_TRUE(Logged("[Scheduler Fire] cam1- Starts the playing sound alert."));
        EXPECT_TRUE(Logged("Alert service - Play the sound file:" + c.named + " failed."));
    }
}

TEST_F(AlertHubTest, TheDefaultSoundOfTheProgramFolderPlays) {
    // ALSA's default device as a sink that takes every sample, so the outcome needs no sound card.
    const fs::path alsaConf = dir / "asound.conf";
    std::ofstream(alsaConf) << "pcm.!default { type null }\n";
    // The variable is set before the hub plays anything, because ALSA reads its configuration when
    // a device is first opened. It is unset right after the pass, before the checks.
    setenv("ALSA_CONFIG_PATH", alsaConf.c_str(), 1);
    StartAlerting(1, [](CCameraData& cam) {
        cam.m_bSchedulerOn = 1;
        cam.m_alertType.m_nSoundType = 1;
        cam.m_alertType.m_strWavFile.clear();
        cam.m_schedulerEvents = {Entry("Fire Sound Alert")};
    });
    OneSecond();
    unsetenv("ALSA_CONFIG_PATH");
    const std::string played =
        "Alert service - Play the sound file:" + (dir / "sysdata" / "demosnd.wav").string();
    // The success text is the beginning of the failure text, so finding it does not prove that the
    // sound played. The second check rules the failure out.
    EXPECT_TRUE(Logged(played));
    EXPECT_FALSE(Logged(played + " failed."));
}

TEST_F(AlertHubTest, TheSnapshotIsUploadedUnderItsPrefixedName) {
    const fs::path root = dir / "ftproot";
    fs::create_directories(root / "pub");
    peers::PythonPeer ftp("ftp_peer.py", {"--root", root.string(), "--user", "up", "--password", "pw"});
    ASSERT_GT(ftp.Port(), 0);
    StartAlerting(1, [&](CCameraData& cam) {
        CAlertType& a = cam.m_alertType;
        a.m_strFtpServer = "127.0.0.1";
        a.m_nFtpPort = ftp.Port();
        a.m_strFtpUser = "up";
        a.m_strFtpPassword = "pw";
        a.m_strFtpDir = "/pub";
        a.m_strFtpPrefix = "Webcam";
        // The name on the server is made from the prefix, a number and the picture's extension,
        // here Webcam1.jpg in the folder /pub. The local snapshot keeps its own name, so the two
        // files are compared by content.
        a.m_bUseFtpPrefix = 1;
        cam.m_bSchedulerOn = 1;
        cam.m_schedulerEvents = {Entry("Fire FTP Alert")};
    });
    OneSecond();
    EXPECT_TRUE(Logged("[Scheduler Fire] cam1- Starts the ftp upload alert."));
    const std::string shot = hub->m_slotSnapshotFileName[0];
    ASSERT_FALSE(shot.empty());
    ASSERT_TRUE(WaitUntil([&] { return Logged("Alert service - FTP upload : snap shot the file" + shot); }));
    EXPECT_TRUE(ReadFile(root / "pub" / "Webcam1.jpg") == ReadFile(shot));
    EXPECT_TRUE(WaitUntil(
        [&] { return Logged("Alert service - FTP delivery for the camera - cam1 successfully."); }));
}

TEST_F(AlertHubTest, ARefusedUploadEndsInAFailedLine) {
    const fs::path root = dir / "ftproot";
    fs::create_directories(root);
    peers::PythonPeer ftp("ftp_peer.py", {"--root", root.string(), "--user", "up", "--password", "pw"});
    ASSERT_GT(ftp.Port(), 0);
    StartAlerting(1, [&](CCameraData& cam) {
        CAlertType& a = cam.m_alertType;
        a.m_strFtpServer = "127.0.0.1";
        a.m_nFtpPort = ftp.Port();
        a.m_strFtpUser = "up";
        // The server knows the user but not this password, so the connection succeeds and the
        // login fails, a later step than an unreachable server.
        a.m_strFtpPassword = "wrong";
        cam.m_bSchedulerOn = 1;
        cam.m_schedulerEvents = {Entry("Fire FTP Alert")};
    });
    OneSecond();
    EXPECT_TRUE(
        WaitUntil([&] { return Logged("Alert service - FTP delivery for the camera - cam1 failed."); }));
    EXPECT_FALSE(Logged("Alert service - FTP delivery for the camera - cam1 successfully."));
}

// A real FTP server on loopback that keeps its uploads in `root`.
std::unique_ptr<peers::PythonPeer> StartFtpPeer(const fs::path& root) {
    // The folder is made before the server starts, as it is handed over as the server's root.
    fs::create_directories(root);
    return std::make_unique<peers::PythonPeer>(
        "ftp_peer.py", std::vector<std::string>{"--root", root.string(), "--user", "up", "--password", "pw"});
}

// Alert settings that upload to that server.
void UploadTo(const peers::PythonPeer& ftp, CAlertType& a) {
    a.m_strFtpServer = "127.0.0.1";
    a.m_nFtpPort = ftp.Port();
    a.m_strFtpUser = "up";
    a.m_strFtpPassword = "pw";
}

// Adds an FTP server that runs for the whole test. It is started after the base has set up its
// folder and taken down after the hub, so uploads still under way at the end have a server to talk
// to.
class AlertFtpTest : public AlertHubTest {
protected:
    void SetUp() override {
        AlertHubTest::SetUp();
        root = dir / "ftproot";
        ftp = StartFtpPeer(root);
        ASSERT_GT(ftp->Port(), 0);
    }
    void TearDown() override {
        AlertHubTest::TearDown();
        ftp.reset();
    }
    void Upload(CAlertType& a) { UploadTo(*ftp, a); }
    fs::path root;
    std::unique_ptr<peers::PythonPeer> ftp;
};

TEST_F(AlertFtpTest, ThePagesTestUploadsTheSnapshotUnderItsOwnNameWithoutAFolder) {
    StartAlerting(1, [](CCameraData&) {});
    fs::create_directories(dir / "tests");
    // Default settings with nothing but the server filled in: no remote folder and no prefix, so
    // the upload lands in the server's root under the snapshot's own name.
    CAlertType edited;
    Upload(edited);
    int result = -1;
    std::string text;
    hub->TestFtpService(edited, 0, (dir / "tests").string(), [&](int r, const std::string& t) {
        result = r;
        text = t;
    });
    ASSERT_TRUE(WaitUntil([&] { return result != -1; }));
    const std::string shot = hub->m_slotSnapshotFileName[0];
    // The folder passed to the call decides where the test picture is stored, in place of the
    // usual snapshot folder.
    ASSERT_EQ(fs::path(shot).parent_path(), dir / "tests");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text, "Test service - FTP upload : snap shot the file" + shot + " successfully.");
    EXPECT_TRUE(Logged(text));
    EXPECT_TRUE(ReadFile(root / fs::path(shot).filename()) == ReadFile(shot));
}

TEST_F(AlertFtpTest, ThePagesVideoTestClipEndsAndUploadsWithTheServicesOff) {
    StartAlerting(1, [&](CCameraData& cam) {
        Upload(cam.m_alertType);
        cam.m_alertType.m_nFtpVideoSeconds = 2;
    });
    ASSERT_EQ(hub->SendMessage(UWM_STOP_ALERT, 0, 0), kHubDone);
    // The stored settings are copied, so the clip length of 2 seconds comes along, and only the
    // file type is changed to a clip for this test.
    CAlertType edited = Camera(0).m_alertType;
    edited.m_nFtpFileType = 1;
    int result = -1;
    hub->TestFtpService(edited, 0, std::string(), [&](int r, const std::string&) { result = r; });
    // There is no wait before this check: the callback has already run inside the call, reporting
    // 0 because nothing has been uploaded yet.
    EXPECT_EQ(result, 0) << "the upload comes when the clip ends";
    EXPECT_TRUE(hub->IsTimerSet(IDT_MOTION)) << "the clip's end needs the once-a-second step";
    ASSERT_TRUE(FramesRecorded(10)) << "frames for the clip";
    // The clip began at k0708, so 2 seconds later its length is reached. The pass ends it although
    // the camera's services are stopped, and with the clip gone the timer is no longer needed.
    g_now = k0708 + 2;
    OneSecond();
    const std::string lead = "[Scheduler Alert Service] - FTP upload : the video file-";
    std::string clip;
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& line : hub->m_store.m_sysData.m_logLines.Lines())
            if (auto p = line.find(lead); p != std::string::npos) clip = line.substr(p + lead.size());
        return !clip.empty();
    }));
    EXPECT_TRUE(ReadFile(root / fs::path(clip).filename()) == ReadFile(clip));
    EXPECT_FALSE(hub->IsTimerSet(IDT_MOTION)) << "no service and no clip left";
}

// A clip mailed and uploaded whose disk failed for a moment: its recording went on in a new file.
class ResumedClipTest : public AlertMailTest {
protected:
    void SetUp() override {
        AlertMailTest::SetUp();
        root = dir / "ftproot";
        ftp = StartFtpPeer(root);
        ASSERT_GT(ftp->Port(), 0);
    }
    void TearDown() override {
        AlertMailTest::TearDown();  // its writers let go of the disk
        ftp.reset();
    }
    // The text after `lead` in the first log line that holds it, up to `end`; empty when none.
    std::string LoggedAfter(const std::string& lead, const std::string& end = std::string()) const {
        for (const std::string& line : hub->m_store.m_sysData.m_logLines.Lines())
            if (auto p = line.find(lead); p != std::string::npos) {
                const std::string rest = line.substr(p + lead.size());
                // With an end given, the text is cut at its first occurrence: "a.avi which will be
                // sent" with a space as end gives "a.avi". When the end is not found, substr takes
                // the whole rest. A path that held the end text itself would be cut short.
                return end.empty() ? rest : rest.substr(0, rest.find(end));
            }
        return {};
    }
    // A clip mailed and uploaded as `settings` says, its recording gone on in a second file after
    // the disk failed a moment, ended: its first and second file (the second empty on a failure).
    std::pair<std::string, std::string> ResumedClip(const std::function<void(CAlertType&)>& settings) {
        StartServer();
        StartMailing([&](CCameraData& cam) {
            CAlertType& a = cam.m_alertType;
            a.m_nAttachType = 1;
            a.m_nFtpFileType = 1;
            UploadTo(*ftp, a);
            settings(a);
            cam.m_schedulerEvents = {Entry("Fire Video Alert"), Entry("Fire Email Alert"),
                                     Entry("Fire FTP Alert")};
        });
        // The scripted disk is put in once the hub exists and before the pass that fires the
        // entries, because the clip's file is opened during that pass. Only recordings for the
        // scheduler go through it.
        hub->m_recording.Recorder().SetFileOpener(RecordPurpose::Scheduler, ScriptedDisk::Opener(disk));
        OneSecond();
        const std::string first = LoggedAfter("Alert service - Start to record the video file ", " ");
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(FramesRecorded(5)) << "frames for the first file";
        // The disk is mended only after the log shows that the failure was noticed. Mending it
        // earlier could let the recording carry on in the same file, and there would be no second
        // one.
        disk.Fail(EIO);
        EXPECT_TRUE(WaitUntil(
            [&] { return Logged("The recording goes on in a new file once the disk can be written."); }));
        disk.Mend();
        std::string second;
        EXPECT_TRUE(WaitUntil([&] {
            return !(second = LoggedAfter("The recording continues in the video file ", "; ")).empty();
        }));
        // Without a second file there is nothing left to follow. The empty name tells the calling
        // test, which stops there; this function returns a value and so cannot use ASSERT itself.
        if (first.empty() || second == first) return {first, {}};
        EXPECT_TRUE(FramesRecorded(5)) << "frames for the second file";

        g_now = k0708 + 10;  // every delivery's length has passed
        OneSecond();
        EXPECT_TRUE(WaitUntil(
            [&] { return Logged("[Scheduler Alert Service] - End recording the video file:" + second); }));
        // One clip gives one end line, for the file it finished in. The first file must not be
        // reported as the end of a recording that went on.
        EXPECT_FALSE(Logged("End recording the video file:" + first));
        return {first, second};
    }

    ScriptedDisk::Disk disk;
    fs::path root;
    std::unique_ptr<peers::PythonPeer> ftp;
};

TEST_F(ResumedClipTest, TheEndLineNamesTheLastFileAndTheDeliveriesCarryEvery) {
    const auto [first, second] = ResumedClip([](CAlertType&) {});
    ASSERT_FALSE(second.empty());

    ASSERT_TRUE(WaitUntil([&] { return Arrived(1); }));
    // The log names the last file alone, although the mail carries both; the attachments are
    // therefore counted separately.
    EXPECT_TRUE(WaitUntil(
        [&] { return Logged("[Scheduler Alert Service] - Send the email with the video file " + second); }));
    const auto attached = Attachments(1);
    EXPECT_EQ(attached.size(), 2u);
    for (const std::string& file : {first, second}) {
        const std::string name = fs::path(file).filename().string();
        // The name is looked up before at() is called, so a missing attachment fails the check and
        // does not throw.
        EXPECT_TRUE(attached.count(name) && attached.at(name) == ReadFile(file))
            << name << " is attached whole";
        EXPECT_TRUE(WaitUntil(
            [&] { return Logged("[Scheduler Alert Service] - FTP upload : the video file-" + file); }));
        EXPECT_TRUE(ReadFile(root / name) == ReadFile(file)) << name << " is uploaded whole";
    }
}

// Under the FTP prefix every file of the clip has a name of its own on the server: the first the
// prefixed name, the later ones numbered after it, none overwritten by the next.
TEST_F(ResumedClipTest, UnderThePrefixEachFileOfTheClipKeepsItsOwnRemoteName) {
    const auto [first, second] = ResumedClip([](CAlertType& a) {
        a.m_bUseFtpPrefix = 1;
        a.m_strFtpPrefix = "Webcam";
    });
    ASSERT_FALSE(second.empty());
    // Both upload lines are awaited before the server's folder is read, since the files are sent
    // one after the other.
    for (const std::string& file : {first, second})
        ASSERT_TRUE(WaitUntil(
            [&] { return Logged("[Scheduler Alert Service] - FTP upload : the video file-" + file); }));
    // The prefixed name is the same for the whole clip, so without a number the second upload
    // would replace the first. The first stays Webcam1.avi and the second becomes Webcam1-1.avi.
    EXPECT_TRUE(ReadFile(root / "Webcam1.avi") == ReadFile(first)) << "the first file under the prefix";
    EXPECT_TRUE(ReadFile(root / "Webcam1-1.avi") == ReadFile(second)) << "the second beside it";
    // If both files had the same content, the two comparisons above would pass even with the names
    // mixed up.
    EXPECT_NE(ReadFile(first), ReadFile(second));
}

}  // namespace
