/*
 * Drives an SMTP dialogue over one TCP socket, reading the reply to each command before going on.
 * Connect opens the socket, takes the greeting and logs in; SendMail then sends the envelope and
 * streams the header and body tree through SendData, which remembers line starts across calls.
 * Replies come in through ReadCommandResponse and ReadLine, and bytes received beyond a line wait
 * in m_strPending. A failed send or receive ends in Broken, which closes the socket so that later
 * commands fail at once.
 */
#include "netserver/mail/SMTPConnection.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "netserver/mail/Base64.h"
#include "netserver/mail/Md5.h"
#include "netserver/mail/SMTPMail.h"

namespace {
constexpr size_t kMaxReplyBytes = 1 << 20;  // a server that never ends its reply is cut off here

std::string Base64Of(std::string_view bytes) {
    CBase64 coder;
    coder.Encode(bytes.data(), bytes.size());
    return coder.GetText();
}

// The text after "334 " decoded; false when it is not Base64.
bool DecodePrompt(const std::string& reply, std::string& decoded) {
    CBase64 coder;
    // The length test guards the offset of 4: a bare "334" is refused instead of being read past
    // its end.
    if (reply.size() < 4 || !coder.Decode(reply.c_str() + 4, reply.size() - 4)) return false;
    decoded = coder.GetRawData();
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool HasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 32 || c == 127) return true;
    return false;
}
}  // namespace

CSMTPConnection::~CSMTPConnection() {
    if (m_bConnected) Disconnect();
}

bool CSMTPConnection::Connect(const std::string& server, int authType, const std::string& user,
                              const std::string& password, int port) {
    std::string error;
    m_socket = ConnectTcp(server, port, m_nConnectTimeout, &error, m_stop);
    if (!m_socket.IsOpen()) {
        // ConnectTcp names a failed socket() call "socket: ..."; anything else is the connect itself.
        m_strSetupFailure = error.rfind("socket:", 0) == 0 ? "Failed to create the socket"
                                                           : "Failed to connect with the SMTP server";
        return false;
    }
    m_bConnected = true;
    bool ok = ReadCommandResponse(220);
    if (m_strHeloName == "auto") {
        char host[100] = {};
        ::gethostname(host, sizeof host - 1);
        m_strHeloName = host;
    }
    if (ok)
        ok = authType == kNoLogin ? SendHelo(m_strHeloName)
                                  : SendEhlo(m_strHeloName, user, password, authType);
    // After a refusal this still sends QUIT. After a broken connection m_bConnected is already
    // false, and Disconnect only closes the socket.
    if (!ok) Disconnect();
    return ok;
}

bool CSMTPConnection::SendHelo(const std::string& name) {
    return SendCommand("HELO " + name + "\r\n") && ReadCommandResponse(250);
}

// The capabilities listed in the EHLO reply are not consulted: a mechanism the server does not
// offer shows up as a reply other than the expected 334 or 235. An unknown kind fails only after
// EHLO was accepted.
bool CSMTPConnection::SendEhlo(const std::string& name, const std::string& user, const std::string& password,
                               int authType) {
    if (!SendCommand("EHLO " + name + "\r\n") || !ReadCommandResponse(250)) return false;
    switch (authType) {
        case kCramMd5:
            return AuthCramMD5(user, password);
        case kAuthLogin:
            return AuthLogin(user, password);
        case kAuthPlain:
            return AuthPlain(user, password);
        default:
            return false;
    }
}

// The decoded challenge is the HMAC data and the password is its key, so the password itself is
// never sent. The answer is the user name, a blank and 32 lower-case hex digits, all in Base64.
bool CSMTPConnection::AuthCramMD5(const std::string& user, const std::string& password) {
    if (!SendCommand("AUTH CRAM-MD5\r\n") || !ReadCommandResponse(334)) return false;
    std::string challenge;
    if (!DecodePrompt(m_strLastReply, challenge)) return false;
    uint8_t digest[16];
    HmacMd5(challenge.data(), challenge.size(), password.data(), password.size(), digest);
    std::string answer = user + " ";
    for (uint8_t b : digest) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        answer += hex;
    }
    return SendCommand(Base64Of(answer) + "\r\n") && ReadCommandResponse(235);
}

bool CSMTPConnection::AuthLogin(const std::string& user, const std::string& password) {
    // The name and password go only to the prompts that ask for them, exactly as written.
    std::string prompt;
    if (!SendCommand("AUTH LOGIN\r\n") || !ReadCommandResponse(334) ||
        !DecodePrompt(m_strLastReply, prompt) || prompt != "Username:")
        return false;
    if (!SendCommand(Base64Of(user) + "\r\n") || !ReadCommandResponse(334) ||
        !DecodePrompt(m_strLastReply, prompt) || prompt != "Password:")
        return false;
    return SendCommand(Base64Of(password) + "\r\n") && ReadCommandResponse(235);
}

bool CSMTPConnection::AuthPlain(const std::string& user, const std::string& password) {
    // Each zero byte is built by count, because a "\0" literal would be taken for an empty string.
    // User "ab" with password "c" gives the five bytes 00 61 62 00 63; the empty field before the
    // first zero is the authorization identity.
    std::string credentials = std::string(1, '\0') + user + std::string(1, '\0') + password;
    return SendCommand("AUTH PLAIN " + Base64Of(credentials) + "\r\n") && ReadCommandResponse(235);
}

// The protocol fixes the order MAIL, RCPT, DATA. One refused recipient stops the delivery before
// DATA, so the message goes to all its recipients or to none.
bool CSMTPConnection::SendMail(const CSMTPMail& mail) {
    if (!m_bConnected) return false;
    const std::string& from = mail.GetFrom().GetAddress();
    // A CR or LF inside the address would end this command and start another one.
    if (HasControl(from)) return false;
    if (!SendCommand("MAIL FROM:<" + from + ">\r\n") || !ReadCommandResponse(250)) return false;
    if (!mail.HasRecipients()) return false;
    // Bcc addresses are used here only; BuildHeader writes no line for them.
    for (int kind : {CSMTPMail::kTo, CSMTPMail::kCc, CSMTPMail::kBcc})
        for (const auto& mailbox : mail.GetRecipients(kind))
            if (!SendRcptTo(mailbox.GetAddress())) return false;
    if (!SendCommand("DATA\r\n") || !ReadCommandResponse(354)) return false;

    // The first byte after DATA stands at the start of a line, whatever an earlier message left in
    // this flag.
    m_bDataLineStart = true;
    if (!SendData(mail.BuildHeader())) return false;
    const CSMTPMailPart& root = mail.GetRootPart();
    if (mail.IsMime() || !root.GetChildParts().empty()) {
        if (!SendBodyPart(root, std::string(), true)) return false;
    } else {
        std::string body;
        root.GetBody(body);
        if (!SendData("\r\n") || !SendData(body)) return false;
    }
    // The end mark bypasses SendData, which would double its dot and leave the server waiting for
    // more data.
    return SendCommand("\r\n.\r\n") && ReadCommandResponse(250);
}

bool CSMTPConnection::SendRcptTo(const std::string& address) {
    if (HasControl(address)) return false;
    return SendCommand("RCPT TO:<" + address + ">\r\n") && ReadCommandResponse(250);
}

// Walks the tree depth first: header, own body, children, footer. Each child's header opens with
// this part's boundary and the footer closes the same one, so the order must not change. For a
// part without children the footer is empty.
bool CSMTPConnection::SendBodyPart(const CSMTPMailPart& part, const std::string& parentBoundary, bool root) {
    // The root's own header is never sent: the message header takes its place.
    if (!root && !SendData(part.GetHeader(parentBoundary))) return false;
    std::string body;
    if (!part.GetBody(body) || !SendData(body)) return false;
    for (const auto& child : part.GetChildParts())
        if (!SendBodyPart(child, part.GetBoundary(), false)) return false;
    return SendData(part.GetFooter());
}

bool CSMTPConnection::SendData(std::string_view data) {
    // Dot-stuffing (RFC 5321 4.5.2) over the whole stream, so no line of any part can end the data early.
    std::string out;
    out.reserve(data.size() + 16);
    for (char c : data) {
        // "a\r\n.b" goes out as "a\r\n..b", and the server removes the extra dot. The flag
        // outlives the call, so a dot that opens one piece is doubled too when the previous piece
        // ended in LF.
        if (m_bDataLineStart && c == '.') out += '.';
        out += c;
        m_bDataLineStart = c == '\n';
    }
    return SendCommand(out);
}

bool CSMTPConnection::Disconnect() {
    if (!m_bConnected) {
        m_socket.Close();
        return false;
    }
    bool ok = SendCommand("QUIT\r\n") && ReadCommandResponse(221);
    // Cleared whatever the server answered, so the destructor does not send a second QUIT.
    m_bConnected = false;
    return ok;
}

bool CSMTPConnection::SendCommand(const std::string& text) {
    if (!m_socket.IsOpen()) return false;
    if (!SendAll(m_socket.Get(), text, m_nReplyTimeout, m_stop)) {
        Broken();
        return false;
    }
    return true;
}

void CSMTPConnection::Broken() {
    // Nothing more can be said on a connection that failed or timed out: no QUIT, no second wait.
    m_bConnected = false;
    m_socket.Close();
}

// Serves buffered lines first and receives only when no LF is waiting, since one receive may bring
// several lines or part of one. Both CRLF and a bare LF end a line, and neither is returned.
bool CSMTPConnection::ReadLine(std::string& line) {
    for (;;) {
        size_t lf = m_strPending.find('\n');
        if (lf != std::string::npos) {
            line = m_strPending.substr(0, lf);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            m_strPending.erase(0, lf + 1);
            return true;
        }
        // The size test bounds a single line that never ends; ReadCommandResponse bounds the sum
        // of the lines.
        if (!m_socket.IsOpen() || m_strPending.size() > kMaxReplyBytes) return false;
        char buffer[4096];
        ssize_t n = ReceiveSomeBy(m_socket.Get(), buffer, sizeof buffer, m_replyDeadline, m_stop);
        if (n <= 0) {
            // The unfinished text is kept so that GetLastReply can still show what had arrived.
            m_strLastReply = m_strPending;
            Broken();
            return false;
        }
        m_strPending.append(buffer, static_cast<size_t>(n));
    }
}

bool CSMTPConnection::ReadCommandResponse(int expectedCode) {
    // A reply is complete at its last line, the one without "-" after the code, and is judged by it.
    // It must come whole within the time-out: a server that trickles it holds the delivery no longer.
    m_replyDeadline = BootClock::now() + std::chrono::milliseconds(m_nReplyTimeout);
    std::string line;
    size_t total = 0;
    do {
        if (!ReadLine(line)) return false;
        total += line.size();
        if (total > kMaxReplyBytes) {
            Broken();
            return false;
        }
    } while (line.size() >= 4 && line[3] == '-');
    // Stored before the checks, so a malformed line can be read through GetLastReply while the
    // last reply code keeps its earlier value.
    m_strLastReply = line;
    if (line.size() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2])) return false;
    m_nLastReplyCode = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    return m_nLastReplyCode == expectedCode;
}
