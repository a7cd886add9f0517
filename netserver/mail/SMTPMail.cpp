/*
 * Gathers sender, recipients, subject and body, and writes the header that precedes the body on
 * the wire. The body is a tree under m_rootPart: a plain message keeps its text in the root, while
 * in MIME mode the root holds a preamble and its children hold the text and the files.
 * AddAttachment makes that switch, and m_bMimeMode decides which Content-Type line BuildHeader
 * writes. The root's character set also serves the encoded words of the header.
 */
#include "netserver/mail/SMTPMail.h"

#include <cstdio>
#include <ctime>
#include <random>

#include "netserver/mail/AddressList.h"
#include "netserver/mail/MimeEncoding.h"
#include "platform/app/Clock.h"

namespace {
const char kPreamble[] = "This is a multi-part message in MIME format";

bool HasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 32 || c == 127) return true;
    return false;
}

// A fresh id for every header built (RFC 5322 3.6.4), unique by its time and 64 random bits, on
// the sender's domain when that is plain ASCII; some servers refuse a message without one.
std::string MessageId(const std::string& from, int64_t now) {
    std::string domain(DomainOf(from));
    bool ascii = IsBareAddress(from);
    for (unsigned char c : domain) ascii = ascii && c < 127;
    if (!ascii) domain = "localhost";
    std::random_device random;
    // The first value is widened before the shift, since moving a 32-bit value by 32 places is
    // undefined.
    const uint64_t bits = (uint64_t{random()} << 32) | random();
    // Two numbers of at most 16 hex digits, a dot and the final zero take 34 bytes at most.
    char id[64];
    std::snprintf(id, sizeof id, "%llx.%016llx", static_cast<unsigned long long>(now),
                  static_cast<unsigned long long>(bits));
    return "<" + std::string(id) + "@" + domain + ">";
}
}  // namespace

// Duplicates are not looked for: an address added twice is listed twice and gets two RCPT
// commands.
int CSMTPMail::AddRecipient(const CSMTPMailbox& mailbox, int kind) {
    std::vector<CSMTPMailbox>* list = kind == kTo    ? &m_to
                                      : kind == kCc  ? &m_cc
                                      : kind == kBcc ? &m_bcc
                                                     : nullptr;
    if (!list) return -1;
    list->push_back(mailbox);
    return static_cast<int>(list->size()) - 1;
}

// True means only that the text was not empty; it does not tell whether a mailbox was found or the
// kind was known. HasRecipients answers whether there is anyone to send to.
bool CSMTPMail::AddRecipients(const std::string& list, int kind) {
    if (list.empty()) return false;
    for (const auto& mailbox : ParseAddressList(list)) AddRecipient(mailbox, kind);
    return true;
}

const std::vector<CSMTPMailbox>& CSMTPMail::GetRecipients(int kind) const {
    // An unknown kind yields the To list here, whereas AddRecipient refuses it.
    return kind == kCc ? m_cc : kind == kBcc ? m_bcc : m_to;
}

std::vector<CSMTPMailbox> CSMTPMail::ParseAddressList(const std::string& text) {
    // The leading "::" selects the free function; without it this member would call itself without
    // end.
    return ::ParseAddressList(text);
}

// A plain message takes the text into its root. In MIME mode an existing "text/plain" child gets
// the new text, so a second call replaces the first; otherwise such a child is created.
void CSMTPMail::AddTextBody(const std::string& text) {
    if (!m_bMimeMode) {
        m_rootPart.SetText(text);
        return;
    }
    if (CSMTPMailPart* part = m_rootPart.FindChildPart("text/plain")) {
        part->SetText(text);
        return;
    }
    m_rootPart.SetText(kPreamble);
    // This must follow SetText, which sets the type back to "text/plain".
    m_rootPart.SetContentType("multipart/mixed");
    CSMTPMailPart part;
    // The child's header names the child's own character set, so it takes over the root's.
    part.SetCharset(m_rootPart.GetCharset());
    part.SetText(text);
    m_rootPart.AddChildPart(part);
}

void CSMTPMail::SetMime(bool on) {
    // An unchanged mode returns early, which lets AddAttachment call this for every file without
    // losing the parts already added.
    if (m_bMimeMode == on) return;
    // The flag must change before AddTextBody runs below; otherwise the saved text would overwrite
    // the preamble in the root instead of becoming a child.
    m_bMimeMode = on;
    m_rootPart.RemoveChildParts();
    if (!on) return;
    std::string saved = m_rootPart.GetText();
    m_rootPart.SetText(kPreamble);
    m_rootPart.SetContentType("multipart/mixed");
    if (!saved.empty()) AddTextBody(saved);
}

bool CSMTPMail::AddAttachment(const std::string& path) {
    CSMTPMailPart part;
    // Tested before the switch, so a missing file does not turn a plain message into a multipart
    // one. The part is added after SetMime, which removes the children when it changes the mode.
    if (!part.SetAttachment(path)) return false;
    SetMime(true);
    m_rootPart.AddChildPart(part);
    return true;
}

std::string CSMTPMail::HeaderMailbox(const CSMTPMailbox& mailbox) const {
    // Only the display name may become encoded words; the address stays as it is.
    if (mailbox.GetDisplayName().empty()) return mailbox.GetAddress();
    return EncodeDisplayName(mailbox.GetDisplayName(), m_rootPart.GetCharset()) + " <" +
           mailbox.GetAddress() + ">";
}

std::string CSMTPMail::HeaderMailboxList(const std::vector<CSMTPMailbox>& list) const {
    std::string out;
    for (const auto& mailbox : list) {
        if (!out.empty()) out += ",";
        out += HeaderMailbox(mailbox);
    }
    return out;
}

std::string CSMTPMail::BuildHeader() const {
    const std::string& charset = m_rootPart.GetCharset();
    std::string h = "From: " + HeaderMailbox(m_from) + "\r\nTo: " + HeaderMailboxList(m_to) + "\r\n";
    std::string cc = HeaderMailboxList(m_cc);
    if (!cc.empty()) h += "Cc: " + cc + "\r\n";
    // Read once, so Date and Message-ID carry the same moment.
    const int64_t now = NowSeconds();
    h += "Subject: " + EncodeHeaderWords(m_strSubject, charset) + "\r\nDate: " + FormatDate(now) +
         "\r\nMessage-ID: " + MessageId(m_from.GetAddress(), now) +
         "\r\nX-Mailer: " + EncodeHeaderWords(m_strMailer, charset) + "\r\n";
    if (m_bMimeMode) {
        // The children's headers and the root's footer use this same boundary; a reader finds the
        // parts by it.
        h += "MIME-Version: 1.0\r\nContent-Type: " + m_rootPart.GetContentType() + "; boundary=\"" +
             m_rootPart.GetBoundary() + "\"\r\n";
    } else {
        // The plain body goes out quoted-printable, so the header names its type and character set.
        h += "MIME-Version: 1.0\r\nContent-Type: " + m_rootPart.GetContentType() + "; charset=" + charset +
             "\r\nContent-Transfer-Encoding: quoted-printable\r\n";
    }
    // An address with a control character is left out, as in the recipient lists: it could add lines.
    std::vector<CSMTPMailbox> replyTo;
    for (const auto& mailbox : m_replyTo)
        if (!mailbox.GetAddress().empty() && !HasControl(mailbox.GetAddress())) replyTo.push_back(mailbox);
    if (!replyTo.empty()) h += "Reply-To: " + HeaderMailboxList(replyTo) + "\r\n";
    h += "\r\n";
    return h;
}

// Takes the names from fixed tables because the locale must not change them. An offset of 19800
// seconds becomes 330 minutes and prints as "+0530"; -12600 seconds becomes -210 and prints as
// "-0330".
std::string CSMTPMail::FormatDate(int64_t t) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t tt = static_cast<time_t>(t);
    struct tm lt {};
    ::localtime_r(&tt, &lt);
    long offset = lt.tm_gmtoff / 60;  // minutes east of UTC
    // The sign is taken before the offset is made positive, and is printed apart: at -30 minutes
    // the hour is 0 and could not show it.
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[lt.tm_wday % 7],
                  lt.tm_mday, kMonths[lt.tm_mon % 12], lt.tm_year + 1900, lt.tm_hour, lt.tm_min, lt.tm_sec,
                  sign, offset / 60, offset % 60);
    return text;
}
