/*
 * Uploads files over FTP, with commands and replies on one control connection and each file on a
 * data connection that the server opens to us. Commands go out through WriteCommand, and ReadReply
 * leaves the first digit of the reply code in m_nReplyClass, on which the callers decide. Replies
 * carry no mark of the command they answer, so each one must be read before the next command is
 * sent. LogOn has to succeed before TransferFile, which can then be repeated until LogOff.
 */
#include "netserver/mail/FtpClient.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/app/Clock.h"

namespace {
constexpr size_t kMaxReplyBytes = 1 << 20;  // a server that never ends its reply is cut off here
constexpr size_t kBlockSize = 4096;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives 0 when the line starts with no digit; stopping after nine digits keeps the value within an
// int.
int LeadingNumber(const std::string& line) {
    int value = 0;
    for (size_t i = 0; i < line.size() && IsDigit(line[i]) && i < 9; ++i)
        value = value * 10 + (line[i] - '0');
    return value;
}

// The logon steps for a direct connection: each names its command and where a 2xx and a 3xx reply lead.
enum LogonCommand { kUser, kPass, kAcct };
constexpr int kDone = 0;
constexpr int kFail = -1;
struct LogonStep {
    LogonCommand command;
    int after2xx;
    int after3xx;
};
// Steps are numbered from 1 because 0 means done. A server that answers USER with 331 and PASS
// with 230 leads from step 1 to 2 to done; a 332 after PASS leads to step 3. Steps only move
// forward, so the logon ends after three commands at the latest.
constexpr LogonStep kLogonSteps[] = {
    {kUser, kDone, 2},
    {kPass, kDone, 3},
    {kAcct, kDone, kFail},
};

// unique_ptr does not call this for a null pointer, so a failed fopen needs no check here.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

bool CFtpClient::LogOn(const std::string& host, int port, const std::string& user,
                       const std::string& password, const std::string& account) {
    if (!OpenControlConnection(host, port)) return false;
    if (!SendCommand({})) return false;  // the greeting
    for (int step = 1;;) {
        const LogonStep& s = kLogonSteps[step - 1];
        std::string command = s.command == kUser   ? "USER " + user
                              : s.command == kPass ? "PASS " + password
                                                   : "ACCT " + account;
        if (!WriteCommand(command) || !ReadReply()) return false;
        if (m_nReplyClass == 2)
            step = s.after2xx;
        else if (m_nReplyClass == 3)
            step = s.after3xx;
        else
            return false;
        if (step == kDone) return true;
        if (step == kFail) return false;
    }
}

bool CFtpClient::TransferFile(const std::string& remoteName, const std::string& localPath) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(localPath.c_str(), "rb"));
    if (!file || !m_controlSocket.IsOpen()) return false;
    if (!SendCommand("TYPE I")) return false;

    std::string address = LocalAddress(m_controlSocket.Get());
    // Port 0 lets the system choose. The socket must be listening before PORT is sent, as the
    // server may connect as soon as it knows the port.
    SocketFd listener = ListenTcp(address, 0, 5);
    int port = listener.IsOpen() ? LocalPort(listener.Get()) : -1;
    if (address.empty() || port <= 0) return false;
    for (char& c : address)
        if (c == '.') c = ',';
    // PORT takes the address and port as bytes separated by commas: port 50000 is sent as 195,80,
    // since 195 * 256 + 80 = 50000.
    if (!SendCommand("PORT " + address + "," + std::to_string(port / 256) + "," + std::to_string(port % 256)))
        return false;
    // STOR is answered by a 1xx reply first and a final one after the data, so SendCommand, which
    // accepts only 2xx, does not fit here.
    if (!WriteCommand("STOR " + remoteName) || !ReadReply() || m_nReplyClass != 1) return false;
    SocketFd data = AcceptFromControlPeer(listener.Get());
    listener.Close();
    if (!data.IsOpen()) return false;

    bool sent = true;
    char block[kBlockSize];
    size_t n;
    // fread gives 0 at the end of the file and on an error alike; ferror tells them apart below.
    while (sent && (n = std::fread(block, 1, sizeof block, file.get())) > 0)
        sent = SendAll(data.Get(), block, n, m_nReplyTimeout, m_stop);
    bool readOk = !std::ferror(file.get());
    // Closing the data connection is what marks the end of the file, so it must come before the
    // wait for the final reply.
    data.Close();
    file.reset();
    // The final reply is read even after a failure, so the control connection stays in step.
    bool confirmed = SendCommand({});
    return sent && readOk && confirmed;
}

// Waits for the data connection; callers from other addresses use up the same time-out instead of
// starting it afresh.
SocketFd CFtpClient::AcceptFromControlPeer(int listenFd) {
    // Only the server we talk to may open the data connection; anyone else is turned away.
    const std::string server = PeerAddress(m_controlSocket.Get());
    const auto end = BootClock::now() + std::chrono::milliseconds(m_nReplyTimeout);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - BootClock::now());
        if (left.count() <= 0) return {};
        sockaddr_in peer{};
        SocketFd s = AcceptTcp(listenFd, static_cast<int>(left.count()), &peer, nullptr, m_stop);
        if (!s.IsOpen()) return {};
        if (AddressText(peer) == server) return s;
    }
}

void CFtpClient::LogOff() {
    WriteCommand("QUIT");
    CloseConnection();
}

// An earlier connection goes first together with its unread bytes, which would otherwise be taken
// for the new server's greeting.
bool CFtpClient::OpenControlConnection(const std::string& host, int port) {
    CloseConnection();
    m_controlSocket = ConnectTcp(host, port, m_nConnectTimeout, nullptr, m_stop);
    return m_controlSocket.IsOpen();
}

void CFtpClient::CloseConnection() {
    m_controlSocket.Close();
    m_strPending.clear();
}

bool CFtpClient::WriteCommand(const std::string& command) {
    // A line break inside a name or password would smuggle in a command of its own.
    if (!m_controlSocket.IsOpen() || command.find_first_of("\r\n") != std::string::npos) return false;
    if (SendAll(m_controlSocket.Get(), command + "\r\n", m_nReplyTimeout, m_stop)) return true;
    // Part of the command may already be out, so nothing sent later could be understood reliably.
    CloseConnection();
    return false;
}

// Takes one line from m_strPending and receives more only when no full line is there. One receive
// may bring several lines; the rest stays for the next call. ReadReply must have set
// m_replyDeadline before.
bool CFtpClient::ReadReplyLine() {
    for (;;) {
        size_t lf = m_strPending.find('\n');
        if (lf != std::string::npos) {
            m_strReplyLine = m_strPending.substr(0, lf);
            if (!m_strReplyLine.empty() && m_strReplyLine.back() == '\r') m_strReplyLine.pop_back();
            m_strPending.erase(0, lf + 1);
            // An empty line leaves the class as it was; a line that starts with no digit sets it
            // to 0.
            if (!m_strReplyLine.empty())
                m_nReplyClass = IsDigit(m_strReplyLine[0]) ? m_strReplyLine[0] - '0' : 0;
            return true;
        }
        if (!m_controlSocket.IsOpen() || m_strPending.size() > kMaxReplyBytes) return false;
        char buffer[4096];
        ssize_t n = ReceiveSomeBy(m_controlSocket.Get(), buffer, sizeof buffer, m_replyDeadline, m_stop);
        if (n <= 0) {
            // Closed, failed or silent too long: the connection is of no further use.
            CloseConnection();
            return false;
        }
        m_strPending.append(buffer, static_cast<size_t>(n));
    }
}

bool CFtpClient::ReadReply() {
    // The whole reply within the time-out: a server that trickles it holds the upload no longer.
    m_replyDeadline = BootClock::now() + std::chrono::milliseconds(m_nReplyTimeout);
    if (!ReadReplyLine()) return false;
    // A hyphen after the code opens a reply of several lines: "230-Welcome" runs on until a line
    // that starts with "230 ", and a line such as "226 done" in between does not end it. That last
    // line also sets the final reply class.
    if (m_strReplyLine.size() <= 3 || m_strReplyLine[3] != '-') return true;
    const int code = LeadingNumber(m_strReplyLine);
    size_t total = 0;
    do {
        if (!ReadReplyLine()) return false;
        // ReadReplyLine limits only what is still unread, so the sum of the lines needs its own
        // limit.
        total += m_strReplyLine.size();
        if (total > kMaxReplyBytes) {
            CloseConnection();
            return false;
        }
    } while (
        !(m_strReplyLine.size() >= 4 && m_strReplyLine[3] == ' ' && LeadingNumber(m_strReplyLine) == code));
    return true;
}

// With an empty command it only reads the next reply, as for the greeting and the end of a
// transfer. A 1xx or 3xx reply counts as failure.
bool CFtpClient::SendCommand(const std::string& command) {
    if (!command.empty() && !WriteCommand(command)) return false;
    return ReadReply() && m_nReplyClass == 2;
}
