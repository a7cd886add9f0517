#pragma once
#include <stop_token>
#include <string>

#include "platform/net/Socket.h"

// FTP client (RFC 959) for uploads: log on with USER, PASS and ACCT as the server asks, then binary
// uploads over active-mode (PORT) data connections, then QUIT. Every call blocks its caller until the
// server answered or a time-out ended the wait; the object touches no window and may be used from any
// one thread. Failures are reported only through the results.
class CFtpClient {
public:
    CFtpClient() = default;
    ~CFtpClient() { CloseConnection(); }
    CFtpClient(const CFtpClient&) = delete;
    CFtpClient& operator=(const CFtpClient&) = delete;

    // Opens the control connection, reads the greeting (it must be 2xx) and logs on; true when logged on.
    bool LogOn(const std::string& host, int port, const std::string& user, const std::string& password,
               const std::string& account = {});
    // Uploads the local file as `remoteName` (type image, STOR, 4096-byte blocks). True only when every
    // byte was sent and the server confirmed the transfer with 2xx.
    bool TransferFile(const std::string& remoteName, const std::string& localPath);
    // Sends QUIT without waiting for the answer and closes the connection.
    void LogOff();

    // Milliseconds: the connect; the time a whole reply or an accept may take, and the silence after
    // which a send gives up.
    void SetTimeouts(int connectMs, int replyMs) {
        m_nConnectTimeout = connectMs;
        m_nReplyTimeout = replyMs;
    }
    // Once a stop is asked for, every wait gives up at once and the connection is closed.
    void SetStop(std::stop_token stop) { m_stop = std::move(stop); }
    const std::string& GetReplyLine() const { return m_strReplyLine; }
    int GetReplyClass() const { return m_nReplyClass; }

private:
    bool OpenControlConnection(const std::string& host, int port);
    void CloseConnection();
    bool WriteCommand(const std::string& command);
    bool ReadReplyLine();
    bool ReadReply();
    bool SendCommand(const std::string& command);
    SocketFd AcceptFromControlPeer(int listenFd);

    SocketFd m_controlSocket;
    std::string m_strPending;  // bytes received after the last complete line
    std::string m_strReplyLine;
    int m_nReplyClass = 0;
    int m_nConnectTimeout = 10000;
    int m_nReplyTimeout = 60000;
    BootClock::time_point m_replyDeadline;  // of the reply being read
    std::stop_token m_stop;
};
