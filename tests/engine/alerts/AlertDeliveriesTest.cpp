// The alert deliveries without a hub: the jobs a finished clip gives, and how results are logged
// and told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/DisplaySlots.h"
#include "engine/alerts/AlertDeliveries.h"
#include "tests/kit/TempFolder.h"

namespace {

// Checks how finished clips, single alerts, delivery results and queue drops turn into jobs, log
// lines and message boxes, with no network and no hub. The fixture hands AlertDeliveries a host
// built from FakeHub's callbacks and a submit function that only stores the job, so nothing is
// ever sent. A test calls one entry point, then reads what was recorded in the fake's jobs, log
// and boxes. Those records pile up across calls, so the table tests either clear the jobs before
// each case or count on the running total.
struct Box {
    DeliveryBox box;
    std::string text;
};

// Stands in for the hub: the callbacks it gives out read its fields when called, so a test can
// change `shown`, `exiting` or a camera between calls.
class FakeHub {
public:
    std::vector<CCameraData> cameras{2};
    bool shown = true;  // whether a slot shows camera 0
    bool exiting = false;
    std::vector<std::string> log;
    std::vector<Box> boxes;
    // The closed callback of the newest box only; calling it plays the user dismissing that box.
    // It is empty until a box has been shown.
    std::function<void()> lastClosed;
    std::vector<DeliveryJob> jobs;

    // The callbacks capture `this`, so the fake must stay in place and outlive whatever holds the
    // host.
    AlertDeliveriesHost Host() {
        AlertDeliveriesHost h;
        h.log = [this](const std::string& line) { log.push_back(line); };
        // Work handed over by either post runs before the call returns, on the test's own thread,
        // so its effects can be checked on the next line without waiting.
        h.post = [](std::function<void()> work) { work(); };
        h.postOrRun = [](std::function<void()> work) { work(); };
        h.box = [this](DeliveryBox box, const std::string& text, std::function<void()> closed) {
            boxes.push_back({box, text});
            lastClosed = std::move(closed);
        };
        // Only camera 0 can be shown; any other index gives null, even 1, which exists in
        // `cameras`. The pointer leads into the vector, so `cameras` must not be resized while it
        // is in use.
        h.shownCamera = [this](int c) -> const CCameraData* {
            return c == 0 && shown ? &cameras[0] : nullptr;
        };
        h.cameraName = [](int s) { return s == 0 ? std::string("Front") : std::string(); };
        h.title = [] { return std::string("Quarvel Pendravel"); };
        h.exiting = [this] { return exiting; };
        return h;
    }
};

// The attachments' headers of a mail, in order.
std::vector<std::string> AttachmentHeaders(const CSMTPMail& mail) {
    std::vector<std::string> out;
    for (const CSMTPMailPart& part : mail.GetRootPart().GetChildParts())
        if (part.GetHeader("b").find("filename") != std::string::npos) out.push_back(part.GetHeader("b"));
    return out;
}

class AlertDeliveriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        CAlertType& a = hub.cameras[0].m_alertType;
        a.m_strSmtpServer = "127.0.0.1";
        a.m_strRecipient = "guard@example.test";
        a.m_strSenderEmail = "cam@example.test";
        a.m_strMailMessage = "Motion";
        hub.cameras[0].m_strName = "Front";
        // Jobs end here instead of in a worker, so a test sees them exactly as they were composed.
        deliveries.SetSubmit([this](DeliveryJob job) { hub.jobs.push_back(std::move(job)); });
    }
    // Declared before `deliveries`, whose host callbacks point into it: members are built in this
    // order and destroyed in reverse.
    FakeHub hub;
    AlertDeliveries deliveries{hub.Host()};
};

TEST_F(AlertDeliveriesTest, AClipGivesOneMailWithEveryFileAndOneUploadEach) {
    const TempFolder folder("kv-clip-files");
    std::vector<std::string> files;
    for (const char* name : {"clip.avi", "clip-1.avi", "clip-2.avi"}) {
        files.push_back((folder.Path() / name).string());
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before any mail is built from it.
        std::ofstream(files.back()) << "avi";
    }
    ClipFiles clip;
    clip.cameraIndex = 0;
    clip.slot = 0;
    clip.settings.m_strFtpServer = "ftp.example.test";
    clip.settings.m_strFtpDir = "cams";
    // With the prefix on, the remote name comes from the prefix and the slot counted from one:
    // "door" and slot 0 give door1.avi, and later parts add -1 and -2.
    clip.settings.m_bUseFtpPrefix = 1;
    clip.settings.m_strFtpPrefix = "door";
    clip.mailLine = "mail:";
    clip.ftpLine = "ftp:";

    struct Case {
        const char* what;
        std::vector<ClipDelivery> deliveries;
        size_t fileCount;
        std::vector<std::string> jobs;  // kind, remote name or attachment count, done line
    };
    const Case cases[] = {
        {"a video alone delivers nothing", {ClipDelivery::Video}, 3, {}},
        {"one file: one mail, one upload",
         {ClipDelivery::Video, ClipDelivery::Email, ClipDelivery::Ftp},
         1,
         {"mail 1 mail:" + files[0], "ftp cams/door1.avi ftp:" + files[0]}},
        {"three files: the mail carries all and names the last; later parts upload under their own names",
         {ClipDelivery::Email, ClipDelivery::Ftp},
         3,
         {"mail 3 mail:" + files[2], "ftp cams/door1.avi ftp:" + files[0],
          "ftp cams/door1-1.avi ftp:" + files[1], "ftp cams/door1-2.avi ftp:" + files[2]}},
    };
    for (const Case& c : cases) {
        hub.jobs.clear();
        clip.deliveries = c.deliveries;
        // Takes the first `fileCount` paths, so with 1 the done line names clip.avi and with 3 the
        // mail's names clip-2.avi.
        clip.files.assign(files.begin(), files.begin() + static_cast<long>(c.fileCount));
        deliveries.DeliverClip(clip);
        std::vector<std::string> jobs;
        for (const DeliveryJob& job : hub.jobs) {
            EXPECT_EQ(job.camera, "Front") << c.what;
            if (job.kind == DeliveryJob::Mail) {
                // The count goes into the job's string, so a missing attachment fails the
                // comparison below even though this loop checks only those present.
                const auto headers = AttachmentHeaders(job.mail);
                for (size_t i = 0; i < headers.size(); ++i)
                    EXPECT_NE(headers[i].find(std::filesystem::path(files[i]).filename().string()),
                              std::string::npos)
                        << c.what << ": attachment " << i;
                jobs.push_back("mail " + std::to_string(headers.size()) + " " + job.doneLog);
            } else {
                jobs.push_back("ftp " + FtpRemoteName(job.settings, job.slot, job.file, job.part) + " " +
                               job.doneLog);
            }
        }
        EXPECT_EQ(jobs, c.jobs) << c.what;
    }
}

TEST_F(AlertDeliveriesTest, OnlyACameraAShowsWithAServerSendsMail) {
    struct Case {
        const char* what;
        int camera;
        bool shown;
        std::string server;
        int queued;
    };
    // Each row after the first breaks one condition; camera 5 gets null from the fake's lookup
    // even though a slot is shown.
    const Case cases[] = {
        {"shown, with a server", 0, true, "127.0.0.1", 1},
        {"not shown by a slot", 0, false, "127.0.0.1", 0},
        {"no such camera", 5, true, "127.0.0.1", 0},
        {"no server", 0, true, "", 0},
    };
    for (const Case& c : cases) {
        hub.jobs.clear();
        hub.shown = c.shown;
        hub.cameras[0].m_alertType.m_strSmtpServer = c.server;
        EXPECT_EQ(deliveries.QueueMail(c.camera, {"snap.jpg"}, ""), c.queued) << c.what;
        EXPECT_EQ(hub.jobs.size(), static_cast<size_t>(c.queued)) << c.what;
    }
    EXPECT_EQ(deliveries.QueueFtp(CAlertType{}, 0, "", ""), 0) << "no file";
    // Slots count from zero, so kSlotCount is the first index past the end.
    EXPECT_EQ(deliveries.QueueFtp(CAlertType{}, kSlotCount, "snap.jpg", ""), 0) << "no such slot";
}

TEST_F(AlertDeliveriesTest, AFailureIsToldOnceUntilASuccessOrOtherSettings) {
    const auto failure = [](const std::string& settings) {
        DeliveryResult r;
        r.boxText = "Failed to connect the mail server.";
        r.camera = "Front";
        r.settings = settings;
        return r;
    };
    // Carries no settings, yet it still lets a later failure with "a" be told again.
    DeliveryResult success;
    success.result = 1;
    success.camera = "Front";
    success.doneLog = "sent";

    deliveries.Done(failure("a"));
    deliveries.Done(failure("a"));
    // An assert, because the lines below index the box and call its closed callback, which would
    // throw if no box had been shown.
    ASSERT_EQ(hub.boxes.size(), 1u) << "one box while it stands";
    EXPECT_EQ(hub.boxes[0].box, DeliveryBox::Failure);
    EXPECT_EQ(hub.boxes[0].text, "Failed to connect the mail server.");
    hub.lastClosed();
    deliveries.Done(failure("a"));
    EXPECT_EQ(hub.boxes.size(), 1u) << "closed: the same settings failing again are logged only";
    deliveries.Done(failure("b"));
    EXPECT_EQ(hub.boxes.size(), 2u) << "other settings are told";
    hub.lastClosed();
    deliveries.Done(success);
    deliveries.Done(failure("a"));
    EXPECT_EQ(hub.boxes.size(), 3u) << "after a mail went through it is told again";

    // Four failures come before the success, which logs its own done line and then the general
    // one; the last failure follows.
    const std::vector<std::string> failed(5, "Alert service - Email delivery for the camera - Front failed.");
    std::vector<std::string> expected(failed.begin(), failed.begin() + 4);
    expected.push_back("sent");
    expected.push_back("Alert service - Email delivery for the camera - Front successfully.");
    expected.push_back(failed[0]);
    EXPECT_EQ(hub.log, expected) << "every delivery ends in a line, told or not";
}

TEST_F(AlertDeliveriesTest, DropsAreLoggedEachTimeAndBoxedOnceARunNeverAtExit) {
    struct Case {
        const char* what;
        bool exiting;
        size_t boxes;
    };
    // The order matters, as all rows share one AlertDeliveries: the drop at exit comes first and
    // must not use up the run's single box. The box counts are running totals, so the last row's 1
    // means no new box.
    const Case cases[] = {{"at exit the log alone tells", true, 0},
                          {"the first drop of the run", false, 1},
                          {"later drops", false, 1}};
    for (const Case& c : cases) {
        hub.exiting = c.exiting;
        deliveries.Dropped(DeliveryJob::Mail, 3);
        EXPECT_EQ(hub.log.back(), "Alert service - Deliveries dropped because the queue is full: 3")
            << c.what;
        EXPECT_EQ(hub.boxes.size(), c.boxes) << c.what;
    }
    EXPECT_EQ(hub.boxes[0].box, DeliveryBox::Dropped);
    EXPECT_EQ(hub.boxes[0].text, DroppedDeliveriesText(DeliveryJob::Mail));
}

}  // namespace
