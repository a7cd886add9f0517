// The SMTP client against scripted servers, for replies a real server does not send on demand.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "netserver/mail/SMTPConnection.h"
#include "netserver/mail/SMTPMail.h"
#include "peers/ScriptedPeer.h"

namespace {
using peers::ScriptedConnection;
using peers::ScriptedPeer;

// Sends the chunks as separate packets, so a reply arrives split where the test says.
void SendChunks(ScriptedConnection& c, const std::vector<std::string>& chunks) {
    for (const auto& chunk : chunks) {
        c.Send(chunk);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

// Answers QUIT and anything else until the client closes.
void AnswerUntilClosed(ScriptedConnection& c) {
    for (std::string line; !(line = c.ReadLine()).empty();)
        c.Send(line == "QUIT" ? "221 bye\r\n" : "250 ok\r\n");
}

TEST(SmtpReplies, JudgedByTheirLastLineHoweverSplit) {
    struct Case {
        const char* name;
        std::vector<std::string> greeting, ehlo;
        bool connected;
    };
    const Case cases[] = {
        {"continuation lines in separate packets",
         {"220-peer.test\r\n", "220-more text\r\n", "220 ready\r\n"},
         {"250-peer.test\r\n250-AUTH PLAIN LOGIN\r\n", "25", "0 SIZE 1000\r\n"},
         true},
        {"a code without text ends the reply", {"220\r\n"}, {"250-peer.test\r\n", "250\r\n"}, true},
        {"an early 250 line does not make a refusal a success",
         {"220 ready\r\n"},
         {"250-peer.test\r\n", "550 not for you\r\n"},
         false},
    };
    for (const auto& tc : cases) {
        std::string authLine;
        bool ok;
        {
            ScriptedPeer peer([&](ScriptedConnection& c) {
                SendChunks(c, tc.greeting);
                if (c.ReadLine().rfind("EHLO ", 0) != 0) return;
                SendChunks(c, tc.ehlo);
                authLine = c.ReadLine();
                if (!authLine.empty()) c.Send("235 ok\r\n");
                AnswerUntilClosed(c);
            });
            CSMTPConnection smtp;
            smtp.SetTimeouts(5000, 5000);
            ok = smtp.Connect("127.0.0.1", CSMTPConnection::kAuthPlain, "u", "p", peer.Port());
        }
        EXPECT_EQ(ok, tc.connected) << tc.name;
        // After a refused EHLO the next command is QUIT, not the login.
        EXPECT_EQ(authLine.rfind("AUTH PLAIN ", 0) == 0, tc.connected) << tc.name << ": " << authLine;
    }
}

TEST(SmtpReplies, SilenceOrHangUpFailsInsteadOfWaiting) {
    struct Case {
        const char* name;
        std::vector<std::string> greeting;
        bool hangUp;
    };
    const Case cases[] = {
        {"no greeting at all", {}, false},
        {"a reply that never ends", {"220-peer.test\r\n"}, false},
        {"a line without its line end", {"220 rea"}, false},
        {"hang-up in the middle of a reply", {"220-peer.test\r\n"}, true},
    };
    for (const auto& tc : cases) {
        std::string afterwards = "unset";
        {
            ScriptedPeer peer([&](ScriptedConnection& c) {
                SendChunks(c, tc.greeting);
                if (tc.hangUp) return;
                afterwards = c.ReadLine();  // what the client says once it gave up: nothing
            });
            CSMTPConnection smtp;
            smtp.SetTimeouts(5000, 300);
            EXPECT_FALSE(smtp.Connect("127.0.0.1", CSMTPConnection::kNoLogin, "u", "p", peer.Port()))
                << tc.name;
        }
        if (!tc.hangUp) {
            EXPECT_EQ(afterwards, "") << tc.name;
        }
    }
}

// A server that answers a byte at a time keeps every piece of its reply within the time-out: the
// reply as a whole must come within it, or the delivery is held as long as the server pleases.
TEST(SmtpReplies, ATrickledReplyMustComeWholeWithinTheTimeOut) {
    const std::string longReply = "220 " + std::string(200, 'x') + "\r\n";
    struct Case {
        const char* name;
        std::string greeting, heloReply;
    };
    const Case cases[] = {
        {"the greeting", longReply, {}},
        {"the reply to HELO, over several lines", "220 ready\r\n",
         "250-" + std::string(60, 'a') + "\r\n250-" + std::string(60, 'b') + "\r\n250 ok\r\n"},
    };
    for (const auto& tc : cases) {
        size_t sent = 0, whole = 0;
        bool ok;
        {
            ScriptedPeer peer([&](ScriptedConnection& c) {
                whole = tc.greeting.size() + tc.heloReply.size();
                sent = c.Trickle(tc.greeting, std::chrono::milliseconds(20));
                if (sent < tc.greeting.size() || c.ReadLine().rfind("HELO ", 0) != 0) return;
                sent += c.Trickle(tc.heloReply, std::chrono::milliseconds(20));
            });
            CSMTPConnection smtp;
            smtp.SetTimeouts(5000, 400);  // each byte comes well within it, the reply does not
            ok = smtp.Connect("127.0.0.1", CSMTPConnection::kNoLogin, "u", "p", peer.Port());
        }
        EXPECT_FALSE(ok) << tc.name;
        EXPECT_LT(sent, whole) << tc.name << ": the client waited for the whole trickle";
    }
}

// RFC 2195's example: the challenge, the secret and the answer the client must send.
TEST(SmtpCramMd5, AnswersTheRfcExample) {
    std::string answer;
    bool ok;
    {
        ScriptedPeer peer([&](ScriptedConnection& c) {
            c.Send("220 postoffice.reston.mci.net\r\n");
            c.ReadLine();
            c.Send("250-postoffice.reston.mci.net\r\n250 AUTH CRAM-MD5\r\n");
            if (c.ReadLine() != "AUTH CRAM-MD5") return;
            c.Send("334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+\r\n");
            answer = c.ReadLine();
            c.Send("235 ok\r\n");
            AnswerUntilClosed(c);
        });
        CSMTPConnection smtp;
        smtp.SetTimeouts(5000, 5000);
        ok = smtp.Connect("127.0.0.1", CSMTPConnection::kCramMd5, "tim", "tanstaaftanstaaf", peer.Port());
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(answer, "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw");
}

// The user name and password go only to the prompts that ask for them, as written; the client
// used to send the name to any first prompt.
TEST(SmtpAuthLogin, AnswersOnlyTheExactPrompts) {
    struct Case {
        const char* name;
        std::string userPrompt, passwordPrompt;  // Base64
        bool ok;
        std::vector<std::string> heard;  // after AUTH LOGIN
    } cases[] = {
        {"Username: then Password:", "VXNlcm5hbWU6", "UGFzc3dvcmQ6", true, {"Ym9i", "cHc="}},
        {"lower-case username:", "dXNlcm5hbWU6", "UGFzc3dvcmQ6", false, {}},
        {"User Name", "VXNlciBOYW1l", "UGFzc3dvcmQ6", false, {}},
        {"lower-case password:", "VXNlcm5hbWU6", "cGFzc3dvcmQ6", false, {"Ym9i"}},
    };
    for (const Case& tc : cases) {
        std::vector<std::string> heard;
        bool ok;
        {
            ScriptedPeer peer([&](ScriptedConnection& c) {
                c.Send("220 peer.test\r\n");
                c.ReadLine();
                c.Send("250-peer.test\r\n250 AUTH LOGIN\r\n");
                if (c.ReadLine() != "AUTH LOGIN") return;
                c.Send("334 " + tc.userPrompt + "\r\n");
                for (std::string line; !(line = c.ReadLine()).empty() && line != "QUIT";) {
                    heard.push_back(line);
                    c.Send(heard.size() == 1 ? "334 " + tc.passwordPrompt + "\r\n" : "235 ok\r\n");
                }
                c.Send("221 bye\r\n");
            });
            CSMTPConnection smtp;
            smtp.SetTimeouts(5000, 5000);
            ok = smtp.Connect("127.0.0.1", CSMTPConnection::kAuthLogin, "bob", "pw", peer.Port());
        }
        EXPECT_EQ(ok, tc.ok) << tc.name;
        EXPECT_EQ(heard, tc.heard) << tc.name;
    }
}

TEST(SmtpSend, NoRecipientStopsAfterTheSender) {
    std::vector<std::string> commands;
    bool sent = true;
    {
        ScriptedPeer peer([&](ScriptedConnection& c) {
            c.Send("220 ready\r\n");
            for (std::string line; !(line = c.ReadLine()).empty();) {
                commands.push_back(line);
                c.Send(line == "QUIT" ? "221 bye\r\n" : "250 ok\r\n");
            }
        });
        CSMTPMail mail;
        mail.SetFrom(CSMTPMailbox("cam@example.test", "Camera One"));
        mail.AddRecipients("Broken <guard@example.test", CSMTPMail::kTo);
        mail.AddTextBody("x");
        CSMTPConnection smtp;
        smtp.SetHeloName("Auto");
        smtp.SetTimeouts(5000, 5000);
        ASSERT_TRUE(smtp.Connect("127.0.0.1", CSMTPConnection::kNoLogin, "", "", peer.Port()));
        sent = smtp.SendMail(mail);
    }
    EXPECT_FALSE(sent);
    EXPECT_EQ(commands, (std::vector<std::string>{"HELO Auto", "MAIL FROM:<cam@example.test>", "QUIT"}));
}
}  // namespace
