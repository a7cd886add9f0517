// Deliveries without a hub: remote names, the composed mail, set-up failures and the exit's drain.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/alerts/Delivery.h"
#include "engine/alerts/DeliveryWorker.h"
#include "peers/ScriptedPeer.h"
#include "peers/SmtpPeer.h"
#include "platform/app/Clock.h"
#include "platform/net/Socket.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WaitUntil.h"

namespace {

TEST(AlertDeliveryTest, FtpRemoteNames) {
    const struct {
        const char* folder;
        int usePrefix;
        const char* prefix;
        int slot;
        const char* file;
        int part;  // of a clip that went on in new files
        const char* remote;
    } cases[] = {
        {"/pub/", 0, "Webcam", 0, "/snaps/1-20240305-070809.jpg", 0, "/pub/1-20240305-070809.jpg"},
        {"/pub", 0, "Webcam", 0, "/snaps/1-20240305-070809.jpg", 0, "/pub/1-20240305-070809.jpg"},
        {"", 0, "Webcam", 0, "/snaps/1-20240305-070809.jpg", 0, "1-20240305-070809.jpg"},
        {"/pub", 1, "Webcam", 2, "/snaps/3-20240305-070809.jpg", 0, "/pub/Webcam3.jpg"},
        {"/pub", 1, "Webcam", 0, "/videos/1-20240305-070809M.avi", 0, "/pub/Webcam1.avi"},
        {"/pub", 1, "", 0, "/snaps/1-x.jpg", 0, "/pub/1-x.jpg"},
        {"cams", 1, "Door", 15, "/snaps/noext", 0, "cams/Door16"},
        // The later files of a clip: their own names, not the first file's.
        {"/pub", 1, "Webcam", 0, "/videos/1-20240305-070815M.avi", 1, "/pub/Webcam1-1.avi"},
        {"/pub", 1, "Webcam", 0, "/videos/1-20240305-070821M.avi", 2, "/pub/Webcam1-2.avi"},
        {"cams", 1, "Door", 15, "/videos/noext", 1, "cams/Door16-1"},
        {"/pub", 0, "Webcam", 0, "/videos/1-20240305-070815M.avi", 1, "/pub/1-20240305-070815M.avi"},
    };
    for (const auto& c : cases) {
        CAlertType s;
        s.m_strFtpDir = c.folder;
        s.m_bUseFtpPrefix = c.usePrefix;
        s.m_strFtpPrefix = c.prefix;
        EXPECT_EQ(FtpRemoteName(s, c.slot, c.file, c.part), c.remote) << c.folder << " " << c.file;
    }
}

TEST(AlertDeliveryTest, TheMailCarriesOneAttachmentEvenWithSeparatorsInItsPath) {
    const TempFolder folder("kv-mail");
    const std::string file = (folder.Path() / "Front, door; 1.jpg").string();
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("jpeg", f);
    std::fclose(f);

    CAlertType s;
    s.m_strRecipient = "guard@example.test";
    s.m_strSenderEmail = "cam@example.test";
    s.m_strMailMessage = "Motion";
    const CSMTPMail mail = BuildAlertMail(s, "Quarvel Pendravel 10.1", {file});
    ASSERT_TRUE(mail.IsMime());
    EXPECT_EQ(mail.GetRootPart().GetChildParts().size(), 2u) << "the text and one attachment";
    EXPECT_NE(mail.BuildHeader().find("Subject: Email From Quarvel Pendravel 10.1"), std::string::npos);

    // A clip that went on in a second file carries both.
    const CSMTPMail clip = BuildAlertMail(s, "Quarvel Pendravel 10.1", {file, file});
    EXPECT_EQ(clip.GetRootPart().GetChildParts().size(), 3u) << "the text and two attachments";
}

TEST(AlertDeliveryTest, NoServerListeningGivesTheConnectTextAndTheBoxText) {
    int port;
    {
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

    job.kind = DeliveryJob::Ftp;
    job.settings.m_strFtpServer = "127.0.0.1";
    job.settings.m_nFtpPort = port;
    job.file = "/nonexistent.jpg";
    const DeliveryResult ftp = RunDelivery(job, 2000, 2000);
    EXPECT_EQ(ftp.result, 0);
    EXPECT_EQ(ftp.text, "Log to the FTP server failed.");
    EXPECT_EQ(ftp.boxText, "");
}

// A mail job to `port` for `camera`.
DeliveryJob MailTo(int port, const std::string& camera) {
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
    std::atomic<int> sunk{0};
    DeliveryWorker worker([&](DeliveryResult) { ++sunk; });
    worker.SetTimeouts(2000, 2000);
    for (const char* camera : {"cam1", "cam2", "cam3"}) worker.Submit(MailTo(port, camera));
    std::vector<std::string> done;
    const auto left =
        worker.Drain(std::chrono::minutes(5), [&](const DeliveryResult& r) { done.push_back(r.camera); });
    EXPECT_TRUE(left.empty());
    const int viaSink = sunk;
    EXPECT_EQ(done.size() + static_cast<size_t>(viaSink), 3u);
    worker.Submit(MailTo(port, "late"));  // refused once drained
}

// A server that never answers holds the first job; the bound ends the wait and every job that did
// not reach its server is named.
TEST(AlertDeliveryTest, DrainNamesEveryDeliveryLeftWhenTheBoundEnds) {
    SocketFd silent = ListenTcp("127.0.0.1", 0, 8);  // accepts, never greets
    const int port = LocalPort(silent.Get());
    DeliveryWorker worker([](DeliveryResult) {});
    worker.SetTimeouts(2000, 60000);
    for (const char* camera : {"cam1", "cam2"}) worker.Submit(MailTo(port, camera));
    DeliveryJob ftp = MailTo(port, "cam3");
    ftp.kind = DeliveryJob::Ftp;
    ftp.settings.m_strFtpServer = "127.0.0.1";
    ftp.settings.m_nFtpPort = port;
    worker.Submit(std::move(ftp));
    std::vector<std::string> done;
    const auto left = worker.Drain(std::chrono::milliseconds(300),
                                   [&](const DeliveryResult& r) { done.push_back(r.camera); });
    std::vector<std::string> named;
    for (const auto& job : left)
        named.push_back(job.camera + (job.kind == DeliveryJob::Mail ? " mail" : " ftp"));
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(named, (std::vector<std::string>{"cam1 mail", "cam2 mail", "cam3 ftp"}));
    silent = SocketFd();  // the held job ends when its server goes
}

// A server that accepts and then never says a word, until the client hangs up or ten minutes pass.
class StalledServer {
public:
    StalledServer()
        : m_peer([this](peers::ScriptedConnection& c) {
              m_accepted = true;
              char buffer[256];
              for (int i = 0; i < 6000 && !m_hungUp; ++i) {
                  const ssize_t n = ReceiveSome(c.Fd(), buffer, sizeof buffer, 100);
                  if (n == 0 || n == kReceiveError) m_hungUp = true;
              }
          }) {}
    int Port() const { return m_peer.Port(); }
    bool Accepted() const { return m_accepted; }
    bool HungUp() const { return m_hungUp; }

private:
    std::atomic<bool> m_accepted{false}, m_hungUp{false};
    peers::ScriptedPeer m_peer;  // last: its thread uses the flags
};

// A minute at most: a hang, not a speed, is what fails.
constexpr std::chrono::seconds kHangLimit{60};

// Stopping the worker must not wait out the reply time-out of a server that stalls: the stop ends
// the transfer and hangs up.
TEST(AlertDeliveryTest, StoppingHangsUpOnAStalledServer) {
    for (const DeliveryJob::Kind kind : {DeliveryJob::Mail, DeliveryJob::Ftp}) {
        SCOPED_TRACE(kind == DeliveryJob::Mail ? "mail" : "ftp");
        StalledServer server;
        auto worker = std::make_unique<DeliveryWorker>([](DeliveryResult) {});
        worker->SetTimeouts(10000, 10 * 60 * 1000);
        DeliveryJob job = MailTo(server.Port(), "cam1");
        job.kind = kind;
        job.settings.m_strFtpServer = "127.0.0.1";
        job.settings.m_nFtpPort = server.Port();
        job.file = "/nonexistent.jpg";
        worker->Submit(std::move(job));
        ASSERT_TRUE(WaitUntil([&] { return server.Accepted(); }, kHangLimit));
        worker.reset();
        EXPECT_TRUE(WaitUntil([&] { return server.HungUp(); }, kHangLimit));
    }
}

// The exit's drain ends a stalled delivery too, once its bound is up.
TEST(AlertDeliveryTest, TheDrainHangsUpOnAStalledServer) {
    StalledServer server;
    DeliveryWorker worker([](DeliveryResult) {});
    worker.SetTimeouts(10000, 10 * 60 * 1000);
    worker.Submit(MailTo(server.Port(), "cam1"));
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted(); }, kHangLimit));
    const auto left = worker.Drain(std::chrono::milliseconds(0), {});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return server.HungUp(); }, kHangLimit));
}

// Behind a stalled server the queue keeps its bound, dropping the oldest waiting alert deliveries;
// a settings page's test is never dropped.
TEST(AlertDeliveryTest, TheQueueBehindAStalledServerKeepsItsBound) {
    StalledServer server;
    DeliveryWorker worker([](DeliveryResult) {});
    worker.Submit(MailTo(server.Port(), "held"));
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted(); }, kHangLimit));
    DeliveryJob test = MailTo(server.Port(), "");
    test.then = [](const DeliveryResult&) {};
    worker.Submit(std::move(test));
    const int extra = 10;
    for (int i = 0; i < static_cast<int>(DeliveryWorker::kMaxWaiting) + extra; ++i) {
        worker.Submit(MailTo(server.Port(), "cam" + std::to_string(i)));
        EXPECT_LE(worker.Waiting(DeliveryJob::Mail), DeliveryWorker::kMaxWaiting);
    }
    EXPECT_EQ(worker.Waiting(DeliveryJob::Mail), DeliveryWorker::kMaxWaiting);
    const auto left = worker.Drain(std::chrono::milliseconds(0), {});
    ASSERT_EQ(left.size(), DeliveryWorker::kMaxWaiting + 2);
    EXPECT_EQ(left[0].camera, "held");
    EXPECT_EQ(left[1].camera, "") << "the test waits on";
    EXPECT_EQ(left[2].camera, "cam" + std::to_string(extra)) << "the oldest went";
    EXPECT_EQ(left.back().camera, "cam" + std::to_string(DeliveryWorker::kMaxWaiting + extra - 1));
}

// An FTP server that logs the client on, takes the upload's data connection and then neither
// reads a byte nor answers again, until the client hangs up or ten minutes pass.
class StalledUpload {
public:
    StalledUpload()
        : m_peer([this](peers::ScriptedConnection& c) {
              c.Send("220 ready\r\n");
              SocketFd data;
              for (std::string line; !(line = c.ReadLine()).empty();) {
                  const std::string verb = line.substr(0, 4);
                  if (verb == "USER") c.Send("331 password\r\n");
                  if (verb == "PASS") c.Send("230 in\r\n");
                  if (verb == "TYPE") c.Send("200 ok\r\n");
                  if (verb == "PORT") {
                      int a, b, cc, d, hi, lo;
                      std::sscanf(line.c_str() + 5, "%d,%d,%d,%d,%d,%d", &a, &b, &cc, &d, &hi, &lo);
                      m_dataPort = hi * 256 + lo;
                      c.Send("200 ok\r\n");
                  }
                  if (verb == "STOR") {
                      c.Send("150 go ahead\r\n");
                      data = ConnectTcp("127.0.0.1", m_dataPort, 5000);
                      m_storing = data.IsOpen();
                      break;
                  }
              }
              char buffer[256];
              for (int i = 0; i < 6000 && m_storing; ++i) {
                  const ssize_t n = ReceiveSome(c.Fd(), buffer, sizeof buffer, 100);
                  if (n == 0 || n == kReceiveError) break;
              }
          }) {}
    int Port() const { return m_peer.Port(); }
    bool Storing() const { return m_storing; }

private:
    int m_dataPort = 0;
    std::atomic<bool> m_storing{false};
    peers::ScriptedPeer m_peer;  // last: its thread uses the members above
};

// A server of one kind that stalls holds up no delivery of the other kind: beside a mail server
// that never greets, every upload arrives, and beside an FTP server that stalls mid-upload, every
// mail. The alerts come one after another, each with a mail and an upload.
TEST(AlertDeliveryTest, AStalledServerHoldsUpOnlyDeliveriesOfItsKind) {
    const TempFolder folder("kv-lanes");
    const std::string user = "cam@example.test", password = "s3cret";
    const auto writeFile = [&](const std::string& name, size_t size) {
        const std::string path = (folder.Path() / name).string();
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    };
    // Larger than what the sockets between the two ends buffer: the upload stops part of the way.
    const std::string big = writeFile("big.avi", 16u << 20);
    const std::string small = writeFile("1-20240305-070809.jpg", 2000);
    std::filesystem::create_directories(folder.Path() / "ftp");
    const int alerts = 38;
    for (const DeliveryJob::Kind stalled : {DeliveryJob::Ftp, DeliveryJob::Mail}) {
        const bool mailStalls = stalled == DeliveryJob::Mail;
        SCOPED_TRACE(mailStalls ? "mail server stalls" : "ftp server stalls");
        std::unique_ptr<StalledServer> stalledMail;
        std::unique_ptr<StalledUpload> stalledFtp;
        std::unique_ptr<peers::PythonPeer> healthy;
        if (mailStalls) {
            stalledMail = std::make_unique<StalledServer>();
            healthy = std::make_unique<peers::PythonPeer>(
                "ftp_peer.py", std::vector<std::string>{"--root", (folder.Path() / "ftp").string(), "--user",
                                                        "up", "--password", "pw"});
        } else {
            stalledFtp = std::make_unique<StalledUpload>();
            healthy = peers::StartSmtpPeer(folder.Path() / "spool", user, password);
        }
        ASSERT_GT(healthy->Port(), 0);
        CAlertType s;
        s.m_strSmtpServer = "127.0.0.1";
        s.m_nSmtpPort = mailStalls ? stalledMail->Port() : healthy->Port();
        s.m_nAuthType = 3;
        s.m_strSenderEmail = user;
        s.m_strSmtpPassword = password;
        s.m_strRecipient = "guard@example.test";
        s.m_strFtpServer = "127.0.0.1";
        s.m_nFtpPort = mailStalls ? healthy->Port() : stalledFtp->Port();
        s.m_strFtpUser = "up";
        s.m_strFtpPassword = "pw";

        std::atomic<int> delivered{0}, failed{0};
        DeliveryWorker worker([&](const DeliveryResult& r) {
            if (r.mail == mailStalls) return;
            ++(r.result == 1 ? delivered : failed);
        });
        worker.SetTimeouts(10000, 10 * 60 * 1000);
        for (int i = 0; i < alerts; ++i) {
            for (const DeliveryJob::Kind kind :
                 {stalled, mailStalls ? DeliveryJob::Ftp : DeliveryJob::Mail}) {
                DeliveryJob job;
                job.kind = kind;
                job.settings = s;
                job.camera = "cam1";
                job.file = kind == stalled ? big : small;
                if (kind == DeliveryJob::Mail) job.mail = BuildAlertMail(s, "Quarvel Pendravel 10.1", {});
                worker.Submit(std::move(job));
            }
            ASSERT_TRUE(WaitUntil([&] { return delivered + failed > i; }, kHangLimit)) << "alert " << i;
        }
        EXPECT_EQ(delivered, alerts);
        EXPECT_EQ(failed, 0);
        EXPECT_TRUE(mailStalls ? stalledMail->Accepted() : stalledFtp->Storing());
    }
}

// Each kind keeps a queue of its own: a flood of mail behind a stalled mail server drops the
// oldest mails, never an upload waiting behind another stalled server, and the drops are told for
// the mail queue alone.
TEST(AlertDeliveryTest, EachKindHasAQueueAndABoundOfItsOwn) {
    StalledServer mailServer;
    StalledUpload ftpServer;
    const TempFolder folder("kv-bound");
    const std::string file = (folder.Path() / "big.avi").string();
    std::ofstream(file, std::ios::binary) << std::string(16u << 20, 'x');
    std::vector<std::pair<DeliveryJob::Kind, int>> reports;
    DeliveryWorker worker([](DeliveryResult) {},
                          [&](DeliveryJob::Kind kind, int dropped) { reports.emplace_back(kind, dropped); });
    const auto ftpJob = [&](const std::string& camera) {
        DeliveryJob job = MailTo(mailServer.Port(), camera);
        job.kind = DeliveryJob::Ftp;
        job.settings.m_strFtpServer = "127.0.0.1";
        job.settings.m_nFtpPort = ftpServer.Port();
        job.file = file;
        return job;
    };
    worker.Submit(ftpJob("ftp held"));
    ASSERT_TRUE(WaitUntil([&] { return ftpServer.Storing(); }, kHangLimit));
    worker.Submit(MailTo(mailServer.Port(), "mail held"));
    ASSERT_TRUE(WaitUntil([&] { return mailServer.Accepted(); }, kHangLimit));
    for (const char* camera : {"ftp1", "ftp2", "ftp3"}) worker.Submit(ftpJob(camera));
    const int extra = 10;
    for (int i = 0; i < static_cast<int>(DeliveryWorker::kMaxWaiting) + extra; ++i)
        worker.Submit(MailTo(mailServer.Port(), "mail" + std::to_string(i)));
    EXPECT_EQ(worker.Waiting(DeliveryJob::Mail), DeliveryWorker::kMaxWaiting);
    EXPECT_EQ(worker.Waiting(DeliveryJob::Ftp), 3u);
    const auto left = worker.Drain(std::chrono::milliseconds(0), {});
    std::vector<std::string> uploads;
    for (const auto& job : left)
        if (job.kind == DeliveryJob::Ftp) uploads.push_back(job.camera);
    EXPECT_EQ(uploads, (std::vector<std::string>{"ftp held", "ftp1", "ftp2", "ftp3"}));
    EXPECT_EQ(left.size(), uploads.size() + 1 + DeliveryWorker::kMaxWaiting);
    EXPECT_EQ(reports, (std::vector<std::pair<DeliveryJob::Kind, int>>{{DeliveryJob::Mail, extra}}));
}

// Drops are told in one report a minute after the first of them, not one per drop; the drain tells
// what is left.
TEST(AlertDeliveryTest, DropsAreReportedOnceAMinute) {
    int64_t now = 1'700'000'000;
    SetClockForTest([&now] { return now; });
    StalledServer server;
    std::mutex mutex;
    std::vector<int> reports;
    DeliveryWorker worker([](DeliveryResult) {},
                          [&](DeliveryJob::Kind, int dropped) {
                              std::lock_guard lock(mutex);
                              reports.push_back(dropped);
                          });
    const auto reported = [&] {
        std::lock_guard lock(mutex);
        return reports;
    };
    worker.Submit(MailTo(server.Port(), "held"));
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted(); }, kHangLimit));
    const auto submit = [&](int count) {
        for (int i = 0; i < count; ++i) worker.Submit(MailTo(server.Port(), "cam"));
    };
    submit(static_cast<int>(DeliveryWorker::kMaxWaiting) + 5);  // 5 dropped
    now += 59;
    submit(1);
    EXPECT_EQ(reported(), std::vector<int>{});
    now += 1;
    submit(1);
    EXPECT_EQ(reported(), std::vector<int>{7});
    now += 1;
    submit(2);
    now += 30;
    submit(1);
    EXPECT_EQ(reported(), std::vector<int>{7});
    worker.Drain(std::chrono::milliseconds(0), {});
    EXPECT_EQ(reported(), (std::vector<int>{7, 3}));
    SetClockForTest({});
}

std::string ReadFile(const std::filesystem::path& path) {
    return ReadText(path);
}

enum class MailServer { Aiosmtpd, Exim };

// An alert mail as a real server received it and as Python's email package read it back
// (mail_parse.py). aiosmtpd wants a login, with the sender as the user name; exim takes mail
// without one, and refuses a message without a Message-ID or with address headers it cannot read.
struct ReceivedMail {
    std::string envelope;   // the server's record: mail_from and rcpt_tos
    std::string addresses;  // "<header>: <name> <address>" a line, From first
    std::string messageId;
    std::string defects;
    std::string serverLog;  // exim's: what it received and what it refused
};

ReceivedMail SendThroughAPeer(MailServer server, const std::string& sender, const std::string& recipients) {
    const TempFolder dir("kv-received");
    const std::filesystem::path spool = dir.Path() / "spool", out = dir.Path() / "parsed";
    const std::string password = "s3cret";
    auto peer = server == MailServer::Exim ? peers::StartEximPeer(spool, dir.Path() / "exim")
                                           : peers::StartSmtpPeer(spool, sender, password);
    EXPECT_GT(peer->Port(), 0) << "the mail server did not start";
    CAlertType s;
    s.m_strSmtpServer = "127.0.0.1";
    s.m_nSmtpPort = peer->Port();
    s.m_nAuthType = server == MailServer::Exim ? 0 : 3;
    s.m_strSenderEmail = sender;
    s.m_strSmtpPassword = password;
    s.m_strRecipient = recipients;
    s.m_strMailMessage = "Motion";
    DeliveryJob job;
    job.settings = s;
    job.mail = BuildAlertMail(s, "Quarvel Pendravel 10.1", {});
    EXPECT_EQ(RunDelivery(job, 10000, 30000).result, 1);
    // exim queues first and the peer writes the message out after.
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(spool / "1.json"); }, kHangLimit));
    EXPECT_EQ(peers::RunScript("mail_parse.py", {(spool / "1.eml").string(), out.string()}), 0);
    return {ReadFile(spool / "1.json"), ReadFile(out / "addresses.txt"), ReadFile(out / "message_id.txt"),
            ReadFile(out / "defects.txt"), ReadFile(dir.Path() / "exim" / "log" / "mainlog")};
}

// The recipient setting as typed: UTF-8 names, a ";" list, a trailing blank. The Reply-To header
// must read back as the To header does, every address whole, through another program's parser.
TEST(AlertDeliveryTest, TheReplyToOfAnAlertMailReadsBackLikeTheTo) {
    const ReceivedMail mail = SendThroughAPeer(MailServer::Aiosmtpd, "cam@example.test",
                                               "J\xc3\xb6rg W\xc3\xa4"
                                               "chter <joerg@example.test>;night@example.test ");
    EXPECT_EQ(mail.defects, "");
    EXPECT_EQ(mail.addresses,
              "From:  <cam@example.test>\n"
              "To: J\xc3\xb6rg W\xc3\xa4"
              "chter <joerg@example.test>\n"
              "To:  <night@example.test>\n"
              "Reply-To: J\xc3\xb6rg W\xc3\xa4"
              "chter <joerg@example.test>\n"
              "Reply-To:  <night@example.test>\n");
}

// A sender written with a name outside ASCII and a recipient whose quoted name holds a comma: the
// envelope carries the bare addresses, every recipient gets the mail, and the header reads back
// with the names whole and a well-formed Message-ID.
TEST(AlertDeliveryTest, NamedAddressesReachTheServerAsItReadsThem) {
    for (const MailServer server : {MailServer::Aiosmtpd, MailServer::Exim}) {
        SCOPED_TRACE(server == MailServer::Exim ? "exim" : "aiosmtpd");
        const ReceivedMail mail =
            SendThroughAPeer(server, "c\xc3\xa4m4 <cam4@example.org>",
                             "\"Dr. \xc3\x96laf, Jr.\" <olaf@example.org>, bob@example.org");
        EXPECT_NE(mail.envelope.find("\"mail_from\": \"cam4@example.org\""), std::string::npos)
            << mail.envelope;
        EXPECT_NE(mail.envelope.find("\"rcpt_tos\": [\"olaf@example.org\", \"bob@example.org\"]"),
                  std::string::npos)
            << mail.envelope;
        EXPECT_EQ(mail.defects, "");
        EXPECT_EQ(mail.addresses,
                  "From: c\xc3\xa4m4 <cam4@example.org>\n"
                  "To: Dr. \xc3\x96laf, Jr. <olaf@example.org>\n"
                  "To:  <bob@example.org>\n"
                  "Reply-To: Dr. \xc3\x96laf, Jr. <olaf@example.org>\n"
                  "Reply-To:  <bob@example.org>\n");
        EXPECT_TRUE(std::regex_match(mail.messageId, std::regex("<[0-9a-f.]+@example\\.org>")))
            << mail.messageId;
        EXPECT_EQ(mail.serverLog.find("rejected"), std::string::npos) << mail.serverLog;
        EXPECT_EQ(mail.serverLog.find("error"), std::string::npos) << mail.serverLog;
    }
}

// What an SMTP server hears of an alert mail before its text: the sender and the recipients.
TEST(AlertDeliveryTest, TheEnvelopeNamesTheBareAddresses) {
    const struct {
        const char* sender;
        const char* recipients;
        std::vector<std::string> heard;
    } cases[] = {
        {"c\xc3\xa4m4 <cam4@example.org>",
         "\"Dr. \xc3\x96laf, Jr.\" <olaf@example.org>, bob@example.org",
         {"MAIL FROM:<cam4@example.org>", "RCPT TO:<olaf@example.org>", "RCPT TO:<bob@example.org>"}},
        {"cam4@example.org (door)",
         "Guards: a@example.org, (desk) <b@example.org>; <\"night, desk\"@example.org>",
         {"MAIL FROM:<cam4@example.org>", "RCPT TO:<a@example.org>", "RCPT TO:<b@example.org>",
          "RCPT TO:<\"night, desk\"@example.org>"}},
        // A bad address is skipped; the others still get the mail.
        {"cam4@example.org",
         "x@example.org, not an address, Broken <y@example.org, z@example.org",
         {"MAIL FROM:<cam4@example.org>", "RCPT TO:<x@example.org>", "RCPT TO:<z@example.org>"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> heard;
        {
            peers::ScriptedPeer peer([&](peers::ScriptedConnection& conn) {
                conn.Send("220 ready\r\n");
                for (std::string line; !(line = conn.ReadLine()).empty();) {
                    if (line == "DATA") {
                        // The text has empty lines, which ReadLine cannot tell from a hang-up.
                        conn.Send("354 go on\r\n");
                        std::string text;
                        char buffer[4096];
                        ssize_t n;
                        while (text.find("\r\n.\r\n") == std::string::npos &&
                               (n = ReceiveSome(conn.Fd(), buffer, sizeof buffer, 5000)) > 0)
                            text.append(buffer, static_cast<size_t>(n));
                        conn.Send("250 queued\r\n");
                        continue;
                    }
                    if (line.rfind("MAIL", 0) == 0 || line.rfind("RCPT", 0) == 0) heard.push_back(line);
                    conn.Send(line == "QUIT" ? "221 bye\r\n" : "250 ok\r\n");
                }
            });
            DeliveryJob job = MailTo(peer.Port(), "cam1");
            job.settings.m_strSenderEmail = c.sender;
            job.settings.m_strRecipient = c.recipients;
            job.mail = BuildAlertMail(job.settings, "Quarvel Pendravel 10.1", {});
            EXPECT_EQ(RunDelivery(job, 10000, 30000).result, 1) << c.recipients;
        }
        EXPECT_EQ(heard, c.heard) << c.recipients;
    }
}

}  // namespace
