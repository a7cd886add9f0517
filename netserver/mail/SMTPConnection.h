#pragma once
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/net/Socket.h"

class CSMTPMail;
class CSMTPMailPart;

// SMTP client (RFC 5321, plain TCP, no pipelining) for one message per connection: Connect, SendMail,
// then destruction ends the dialogue with QUIT. Every call blocks its caller until the server answered
// or a time-out ended the wait; the object touches no window and may be used from any one thread.
class CSMTPConnection {
public:
    // The stored authentication kinds of the e-mail settings.
    enum AuthType { kNoLogin = 0, kCramMd5 = 1, kAuthLogin = 2, kAuthPlain = 3 };

    CSMTPConnection() = default;
    ~CSMTPConnection();  // QUIT while connected
    CSMTPConnection(const CSMTPConnection&) = delete;
    CSMTPConnection& operator=(const CSMTPConnection&) = delete;

    // Connects, reads the greeting, sends HELO (kind 0) or EHLO and authenticates as `authType` says.
    // True when all of it succeeded. When the TCP connection itself could not be made,
    // GetSetupFailure() holds the text the caller shows the user in a message box.
    bool Connect(const std::string& server, int authType, const std::string& user,
                 const std::string& password, int port);
    // Envelope, header, body and end of data; true when the server accepted the whole message.
    bool SendMail(const CSMTPMail& mail);
    // QUIT; true when the server answered 221.
    bool Disconnect();

    const std::string& GetSetupFailure() const { return m_strSetupFailure; }
    const std::string& GetLastReply() const { return m_strLastReply; }
    int GetLastReplyCode() const { return m_nLastReplyCode; }

    // "auto" (the default) sends this machine's host name.
    void SetHeloName(const std::string& name) { m_strHeloName = name; }
    // Milliseconds: the connect; the time a whole reply may take, and the silence after which a send
    // gives up.
    void SetTimeouts(int connectMs, int replyMs) {
        m_nConnectTimeout = connectMs;
        m_nReplyTimeout = replyMs;
    }
    // Once a stop is asked for, every wait gives up at once and the dialogue ends without QUIT.
    void SetStop(std::stop_token stop) { m_stop = std::move(stop); }

private:
    bool SendCommand(const std::string& text);
    bool ReadCommandResponse(int expectedCode);
    bool ReadLine(std::string& line);
    bool SendHelo(const std::string& name);
    bool SendEhlo(const std::string& name, const std::string& user, const std::string& password,
                  int authType);
    bool AuthCramMD5(const std::string& user, const std::string& password);
    bool AuthLogin(const std::string& user, const std::string& password);
    bool AuthPlain(const std::string& user, const std::string& password);
    bool SendRcptTo(const std::string& address);
    bool SendData(std::string_view data);
    bool SendBodyPart(const CSMTPMailPart& part, const std::string& parentBoundary, bool root);
    void Broken();

    SocketFd m_socket;
    bool m_bConnected = false;
    std::string m_strPending;  // bytes received after the last complete line
    bool m_bDataLineStart = true;
    std::string m_strLastReply;
    std::string m_strHeloName = "auto";
    std::string m_strSetupFailure;
    int m_nConnectTimeout = 10000;
    int m_nReplyTimeout = 60000;
    BootClock::time_point m_replyDeadline;  // of the reply being read
    int m_nLastReplyCode = 0;
    std::stop_token m_stop;
};
