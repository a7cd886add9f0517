// The SMTP client against a real server (aiosmtpd, started here on loopback), with every message read
// back by Python's own mail parser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "netserver/mail/SMTPConnection.h"
#include "netserver/mail/SMTPMail.h"
#include "peers/PythonPeer.h"
#include "peers/SmtpPeer.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {
const std::string kUser = "cam@example.test";
const std::string kPassword = "s3cret pass";

// A plain message's body begins with an empty line and, like every message, ends with a line break.
std::string AsPlainBody(const std::string& text) {
    return "\n" + text + "\n";
}

// Parse fills this: meta is the raw text of the JSON file beside the stored message, the rest
// comes from what mail_parse.py writes.
struct Received {
    std::string meta, subject, text, defects;
    std::map<std::string, std::string> attachments;  // file name -> bytes
};

// Each test calls StartServer itself, so that it can pass its own options, then sends a mail and
// reads the result back from the spool folder by message number. SetUp creates that folder before
// the server is given its path.
class SmtpServer : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_temp.Path();
        fs::create_directory(m_dir / "spool");
    }
    void TearDown() override { m_peer.reset(); }

    void StartServer(const std::vector<std::string>& extra = {}) {
        m_peer = peers::StartSmtpPeer(m_dir / "spool", kUser, kPassword, extra);
        ASSERT_GT(m_peer->Port(), 0) << "aiosmtpd did not start";
    }
    int Port() const { return m_peer->Port(); }

    // A real picture or clip made by ffmpeg.
    std::string MakeMedia(const std::string& name, const std::string& ffmpegOutput) {
        std::string path = (m_dir / name).string();
        // lavfi generates the source at 320 x 240 and 10 frames a second, so no input file is
        // needed. ffmpegOutput stands before the path because ffmpeg applies options to the file
        // that follows them. The quotes keep a name with blanks one shell word.
        std::string cmd = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=10 " +
                          ffmpegOutput + " '" + path + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return path;
    }

    // The alert e-mail as the alert deliveries compose it.
    static CSMTPMail AlertMail(const std::string& subject, const std::string& text, const std::string& file) {
        CSMTPMail mail;
        mail.SetCharset("utf-8");
        // Two recipients in one string, one with a display name and one bare; the login test
        // expects the server to see just the two addresses, in this order.
        mail.AddRecipients("Site Guard <guard@example.test>; night@example.test", CSMTPMail::kTo);
        mail.SetSubject(subject);
        mail.AddTextBody(text);
        if (!file.empty()) mail.AddAttachment(file);
        mail.SetFrom(CSMTPMailbox(kUser));
        mail.SetReplyTo(CSMTPMailbox("guard@example.test"));
        return mail;
    }

    bool Send(const CSMTPMail& mail, int authType) {
        CSMTPConnection smtp;
        smtp.SetTimeouts(10000, 20000);
        // The chain stops at the first step that fails, so true means that login, delivery and
        // disconnecting all succeeded.
        return smtp.Connect("127.0.0.1", authType, kUser, kPassword, Port()) && smtp.SendMail(mail) &&
               smtp.Disconnect();
    }

    size_t SpoolCount() const {
        size_t n = 0;
        // Each comparison adds 1 or 0; the .json files that Parse reads lie in the same folder and
        // must not count.
        for (const auto& e : fs::directory_iterator(m_dir / "spool")) n += e.path().extension() == ".eml";
        return n;
    }

    // Messages are numbered from 1. The parser's output goes beside the spool folder, not into it,
    // so parsing leaves SpoolCount unchanged.
    Received Parse(int n) {
        fs::path out = m_dir / ("parsed" + std::to_string(n));
        fs::path eml = m_dir / "spool" / (std::to_string(n) + ".eml");
        EXPECT_EQ(peers::RunScript("mail_parse.py", {eml.string(), out.string()}), 0);
        Received r;
        r.meta = ReadText(m_dir / "spool" / (std::to_string(n) + ".json"));
        r.subject = ReadText(out / "subject.txt");
        r.text = ReadText(out / "text.txt");
        r.defects = ReadText(out / "defects.txt");
        // Iterating over a folder that does not exist would throw.
        if (fs::exists(out / "attachments"))
            for (const auto& e : fs::directory_iterator(out / "attachments"))
                r.attachments[e.path().filename().string()] = ReadText(e.path());
        return r;
    }

    TempFolder m_temp{"kv-smtp"};
    fs::path m_dir;
    std::unique_ptr<peers::PythonPeer> m_peer;
};

struct LoginCase {
    int authType;
    const char* mechanism;
};

// gtest finds this by the argument's type and prints the mechanism in place of the parameter's raw
// bytes.
void PrintTo(const LoginCase& c, std::ostream* os) {
    *os << c.mechanism;
}

class SmtpLogin : public SmtpServer, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(SmtpLogin, EachKindLogsInAndDelivers) {
    StartServer();
    ASSERT_TRUE(Send(AlertMail("Email From kelvane", "Motion on camera 1", ""), GetParam().authType));
    ASSERT_EQ(SpoolCount(), 1u);
    Received r = Parse(1);
    // The metadata is searched as plain text, not parsed, so the blank after the colon and the
    // quotes must match exactly.
    EXPECT_NE(r.meta.find("\"mechanism\": \"" + std::string(GetParam().mechanism) + "\""), std::string::npos)
        << r.meta;
    EXPECT_NE(r.meta.find("\"login\": \"" + kUser + "\""), std::string::npos) << r.meta;
    EXPECT_NE(r.meta.find("\"rcpt_tos\": [\"guard@example.test\", \"night@example.test\"]"),
              std::string::npos)
        << r.meta;
    EXPECT_EQ(r.subject, "Email From kelvane");
    EXPECT_EQ(r.text, AsPlainBody("Motion on camera 1"));
    EXPECT_EQ(r.defects, "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SmtpLogin,
                         ::testing::Values(LoginCase{CSMTPConnection::kCramMd5, "CRAM-MD5"},
                                           LoginCase{CSMTPConnection::kAuthLogin, "LOGIN"},
                                           LoginCase{CSMTPConnection::kAuthPlain, "PLAIN"}),
                         [](const auto& info) {
                             // gtest allows no hyphen in these names, so CRAM-MD5 becomes CramMd5
                             // while LOGIN and PLAIN pass unchanged. The std::string makes this a
                             // comparison of text, not of pointers.
                             return std::string(info.param.mechanism == std::string("CRAM-MD5")
                                                    ? "CramMd5"
                                                    : info.param.mechanism);
                         });

TEST_F(SmtpServer, TextAndSnapshotArriveAsSent) {
    StartServer();
    std::string jpeg = MakeMedia("Cam 1 \xc3\xa9t\xc3\xa9.jpg", "-frames:v 1");
    // One round is 39 bytes of UTF-8 and four make 156, too much for a single encoded word of a
    // mail header, which may have 75 characters at most.
    std::string subject;
    for (int i = 0; i < 4; ++i)
        subject += "Bewegung erkannt \xe2\x80\x93 Kamera \xc3\xbc\xc3\xb6\xc3\xa4 \xe2\x82\xac ";
    // These lines are easily spoilt on the way: in SMTP a lone dot ends the message data and a
    // leading dot must be doubled, quoted-printable treats equals signs and trailing blanks
    // specially, and 120 characters exceed its line limit of 76.
    const std::string text = ".starts with a dot\n.\n..two dots\nequals = sign and a trailing blank \n" +
                             std::string(120, 'z') + "\n\xc3\x9cmlaut \xe2\x82\xac\nend";
    ASSERT_TRUE(Send(AlertMail(subject, text, jpeg), CSMTPConnection::kAuthPlain));
    ASSERT_EQ(SpoolCount(), 1u);
    Received r = Parse(1);
    EXPECT_EQ(r.defects, "");
    EXPECT_EQ(r.subject, subject);
    // The attachment's delimiter line is preceded by an empty line, which ends the text with a line break.
    EXPECT_EQ(r.text, text + "\n");
    ASSERT_EQ(r.attachments.size(), 1u);
    EXPECT_EQ(r.attachments.begin()->first, fs::path(jpeg).filename().string());
    // Compared inside EXPECT_TRUE so that a failure prints the short text, not the binary content.
    EXPECT_TRUE(r.attachments.begin()->second == ReadText(jpeg)) << "attachment bytes differ";
}

TEST_F(SmtpServer, ClipArrivesByteIdentical) {
    StartServer();
    std::string avi = MakeMedia("1-20240305-140309M.avi", "-t 3 -c:v mjpeg -q:v 2");
    ASSERT_GT(fs::file_size(avi), 100000u);
    ASSERT_TRUE(Send(AlertMail("Email From kelvane", "Clip of the alert", avi), CSMTPConnection::kCramMd5));
    Received r = Parse(1);
    EXPECT_EQ(r.defects, "");
    EXPECT_EQ(r.subject, "Email From kelvane");
    // This has to come first, since operator[] below would insert an empty entry for a missing
    // name.
    ASSERT_EQ(r.attachments.count("1-20240305-140309M.avi"), 1u);
    EXPECT_TRUE(r.attachments["1-20240305-140309M.avi"] == ReadText(avi)) << "attachment bytes differ";
}

TEST_F(SmtpServer, PlainMessageKeepsLinesOfDots) {
    StartServer();
    // A missing file leaves the message a plain one; its first line and a middle line are single dots.
    const std::string text = ".\nabove and below are single dots\n.\n=3D stays as typed";
    ASSERT_TRUE(Send(AlertMail("Email From kelvane", text, (m_dir / "gone.jpg").string()),
                     CSMTPConnection::kAuthLogin));
    Received r = Parse(1);
    EXPECT_EQ(r.defects, "");
    EXPECT_TRUE(r.attachments.empty());
    EXPECT_EQ(r.text, AsPlainBody(text));
}

TEST_F(SmtpServer, WrongPasswordFailsToConnect) {
    StartServer();
    for (int authType :
         {CSMTPConnection::kCramMd5, CSMTPConnection::kAuthLogin, CSMTPConnection::kAuthPlain}) {
        CSMTPConnection smtp;
        smtp.SetTimeouts(10000, 20000);
        // The login is part of Connect, so a refused password already shows here; SendMail must
        // then fail as well, without a session.
        EXPECT_FALSE(smtp.Connect("127.0.0.1", authType, kUser, "wrong", Port())) << authType;
        EXPECT_EQ(smtp.GetSetupFailure(), "") << "no message box for a refused login";
        EXPECT_FALSE(smtp.SendMail(AlertMail("Email From kelvane", "x", ""))) << authType;
    }
    EXPECT_EQ(SpoolCount(), 0u);
}

TEST_F(SmtpServer, ServerThatStallsEndsInTheTimeOut) {
    StartServer({"--stall-data"});
    CSMTPConnection smtp;
    smtp.SetTimeouts(10000, 500);
    // Connecting and logging in must work, so that the failure below can only come from the
    // stalled message data.
    ASSERT_TRUE(smtp.Connect("127.0.0.1", CSMTPConnection::kAuthPlain, kUser, kPassword, Port()));
    EXPECT_FALSE(smtp.SendMail(AlertMail("Email From kelvane", "never confirmed", "")));
    EXPECT_FALSE(smtp.Disconnect());  // the connection is given up, not waited on again
}

TEST(SmtpConnect, NoServerGivesTheMessageBoxText) {
    int port;
    {
        // Port 0 lets the system pick a free port. The probe goes out of scope before the client
        // connects, which leaves a port number where nothing listens.
        SocketFd probe = ListenTcp("127.0.0.1", 0, 1);
        port = LocalPort(probe.Get());
    }
    CSMTPConnection smtp;
    EXPECT_FALSE(smtp.Connect("127.0.0.1", CSMTPConnection::kNoLogin, kUser, kPassword, port));
    EXPECT_EQ(smtp.GetSetupFailure(), "Failed to connect with the SMTP server");
}
}  // namespace
