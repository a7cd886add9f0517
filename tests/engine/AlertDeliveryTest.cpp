// Deliveries without a hub: remote names, the composed mail, set-up failures and the exit's drain.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "engine/alerts/Delivery.h"
#include "engine/alerts/DeliveryWorker.h"
#include "platform/net/Socket.h"
#include "tests/kit/TempFolder.h"

namespace {

// The cases fix the naming rule. With the prefix switched on and not empty, the name is prefix,
// slot plus one, and the local file's extension: slot 2 with "Webcam" and a .jpg gives
// Webcam3.jpg, and slot 15 with a file without extension gives Door16. With it off, or on but
// empty, the local base name is kept. The folder is joined with exactly one slash whether or not
// it ends in one, and an empty folder adds none.
TEST(AlertDeliveryTest, FtpRemoteNames) {
    const struct {
        const char* folder;
        int usePrefix;
        const char* prefix;
        int slot;
        const char* file;
        const char* remote;
    } cases[] = {
        {"/pub/", 0, "Webcam", 0, "/snaps/1-20240305-070809.jpg", "/pub/1-20240305-070809.jpg"},
        {"/pub", 0, "Webcam", 0, "/snaps/1-20240305-070809.jpg", "/pub/1-20240305-070809.jpg"},
        {"", 0, "Webcam", 0, "/snaps/1-20240305-070809.jpg", "1-20240305-070809.jpg"},
        {"/pub", 1, "Webcam", 2, "/snaps/3-20240305-070809.jpg", "/pub/Webcam3.jpg"},
        {"/pub", 1, "Webcam", 0, "/videos/1-20240305-070809M.avi", "/pub/Webcam1.avi"},
        {"/pub", 1, "", 0, "/snaps/1-x.jpg", "/pub/1-x.jpg"},
        {"cams", 1, "Door", 15, "/snaps/noext", "cams/Door16"},
    };
    for (const auto& c : cases) {
        CAlertType s;
        s.m_strFtpDir = c.folder;
        s.m_bUseFtpPrefix = c.usePrefix;
        s.m_strFtpPrefix = c.prefix;
        EXPECT_EQ(FtpRemoteName(s, c.slot, c.file), c.remote) << c.folder << " " << c.file;
    }
}

TEST(AlertDeliveryTest, TheMailCarriesOneAttachmentEvenWithSeparatorsInItsPath) {
    const TempFolder folder("kv-mail");
    // The comma and the semicolon would each cut this path apart if it were ever read as a list of
    // attachments; the part count below would then no longer be two.
    const std::string file = (folder.Path() / "Front, door; 1.jpg").string();
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("jpeg", f);
    std::fclose(f);

    CAlertType s;
    s.m_strRecipient = "guard@example.test";
    s.m_strSenderEmail = "cam@example.test";
    s.m_strMailMessage = "Motion";
    const CSMTPMail mail = BuildAlertMail(s, "Quarvel Pendravel 10.1", file);
    ASSERT_TRUE(mail.IsMime());
    EXPECT_EQ(mail.GetRootPart().GetChildParts().size(), 2u) << "the text and one attachment";
    EXPECT_NE(mail.BuildHeader().find("Subject: Email From Quarvel Pendravel 10.1"), std::string::npos);
}

TEST(AlertDeliveryTest, NoServerListeningGivesTheConnectTextAndTheBoxText) {
    int port;
    {
        // Port 0 lets the kernel choose a free port. The listener closes at the end of this block,
        // so the connects below are refused at once instead of running into their timeouts.
        SocketFd probe = ListenTcp("127.0.0.1", 0, 1);
        port = LocalPort(probe.Get());
    }
    DeliveryJob job;
    job.settings.m_strSmtpServer = "127.0.0.1";
    job.settings.m_nSmtpPort = port;
    job.doneLog = "delivered";
    const DeliveryResult mail = RunDelivery(job, 2000, 2000);
    EXPECT_EQ(mail.result, 0);
    EXPECT_EQ(mail.text, "Cannot connect to the SMTP Email Server!");
    EXPECT_EQ(mail.boxText, "Failed to connect with the SMTP server");

    // The same job is reused with its mail settings still filled in, so the kind alone must select
    // the FTP path.
    job.kind = DeliveryJob::Ftp;
    job.settings.m_strFtpServer = "127.0.0.1";
    job.settings.m_nFtpPort = port;
    // The missing file must not matter: the login failure is expected as the text, so the
    // connection is tried before the file can decide the result.
    job.file = "/nonexistent.jpg";
    const DeliveryResult ftp = RunDelivery(job, 2000, 2000);
    EXPECT_EQ(ftp.result, 0);
    EXPECT_EQ(ftp.text, "Log to the FTP server failed.");
    EXPECT_EQ(ftp.boxText, "");
}

// A mail job to `port` for `camera`.
DeliveryJob MailTo(int port, const std::string& camera) {
    // The kind is left at its default, which is Mail; a caller wanting FTP sets it afterwards.
    DeliveryJob job;
    job.settings.m_strSmtpServer = "127.0.0.1";
    job.settings.m_nSmtpPort = port;
    job.camera = camera;
    return job;
}

// At exit the queued deliveries run to their end and their results come back on the caller's
// thread, not through the sink, which may no longer reach anybody.
TEST(AlertDeliveryTest, DrainCarriesOutTheQueueAndHandsBackEveryResult) {
    int port;
    {
        SocketFd probe = ListenTcp("127.0.0.1", 0, 1);
        port = LocalPort(probe.Get());
    }
    // Atomic because the sink may run on the worker's thread while this one reads the count. It is
    // declared before the worker so that it outlives it.
    std::atomic<int> sunk{0};
    DeliveryWorker worker([&](DeliveryResult) { ++sunk; });
    worker.SetTimeouts(2000, 2000);
    for (const char* camera : {"cam1", "cam2", "cam3"}) worker.Submit(MailTo(port, camera));
    std::vector<std::string> done;
    const auto left = worker.Drain(std::chrono::minutes(5), [&](const DeliveryResult& r) { done.push_back(r.camera); });
    EXPECT_TRUE(left.empty());
    const int viaSink = sunk;
    // A job may finish before Drain takes over and then reports through the sink, so how the three
    // split depends on timing. Only the sum is fixed: each result arrives once, by one way or the
    // other.
    EXPECT_EQ(done.size() + static_cast<size_t>(viaSink), 3u);
    worker.Submit(MailTo(port, "late"));  // refused once drained
}

// A server that never answers holds the first job; the bound ends the wait and every job that did
// not reach its server is named.
TEST(AlertDeliveryTest, DrainNamesEveryDeliveryLeftWhenTheBoundEnds) {
    // The kernel completes the handshake from the backlog without any accept call, so the job
    // connects and then waits for a greeting.
    SocketFd silent = ListenTcp("127.0.0.1", 0, 8);  // accepts, never greets
    const int port = LocalPort(silent.Get());
    DeliveryWorker worker([](DeliveryResult) {});
    // The second timeout, 60 s, far outlasts the 300 ms bound, so the first job is still waiting
    // when Drain gives up.
    worker.SetTimeouts(2000, 60000);
    for (const char* camera : {"cam1", "cam2"}) worker.Submit(MailTo(port, camera));
    DeliveryJob ftp = MailTo(port, "cam3");
    ftp.kind = DeliveryJob::Ftp;
    worker.Submit(std::move(ftp));
    std::vector<std::string> done;
    const auto left = worker.Drain(std::chrono::milliseconds(300), [&](const DeliveryResult& r) { done.push_back(r.camera); });
    std::vector<std::string> named;
    for (const auto& job : left) named.push_back(job.camera + (job.kind == DeliveryJob::Mail ? " mail" : " ftp"));
    EXPECT_TRUE(done.empty());
    // The job already under way counts as left, ahead of the queued ones, and the order is that of
    // submission.
    EXPECT_EQ(named, (std::vector<std::string>{"cam1 mail", "cam2 mail", "cam3 ftp"}));
    // As it is declared before the worker, the listener would otherwise be destroyed after it;
    // closing it here ends the wait for the greeting before the worker's destructor runs.
    silent = SocketFd();  // the held job ends when its server goes
}

}  // namespace
