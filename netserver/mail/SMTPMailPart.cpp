/*
 * Holds one node of a message's body tree and renders it as a header led by the parent's boundary,
 * a body and, when it has children, a closing boundary. Text is stored with CRLF line ends and
 * encoded on request, while an attachment keeps only path and title until GetBody reads the file.
 * Each new node draws its own boundary, which has to match in its header, its children's headers
 * and its footer.
 */
#include "netserver/mail/SMTPMailPart.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>

#include "netserver/mail/Base64.h"
#include "netserver/mail/MimeEncoding.h"

namespace {
// A random (version 4) UUID as 36 characters: hex groups of 8, 4, 4, 4 and 12.
std::string NewBoundary() {
    unsigned char b[16];
    // A failed or short read is not used: the fallback overwrites all 16 bytes.
    if (::getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) {
        std::random_device rd;
        for (auto& x : b) x = static_cast<unsigned char>(rd());
    }
    // Fixes the version and variant bits and keeps the rest random: 0xAB becomes 0x4B here, and
    // 0xFF becomes 0xBF on the next line.
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    // A read of zero bytes means end of file or an error, and only the stream can tell which, so
    // it is asked before it is closed.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// EncodeQuotedPrintable treats only CRLF as a line break and would escape a lone LF as "=0A". A CR
// takes a following LF with it, so a pair stays one break and converting twice changes nothing.
std::string WithCrlfLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

CSMTPMailPart::CSMTPMailPart() : m_strBoundary(NewBoundary()) {}

void CSMTPMailPart::SetText(const std::string& text) {
    // Leading dots are not doubled here: the sender stuffs the whole data stream.
    m_strText = WithCrlfLineEnds(text);
    m_strContentType = "text/plain";
}

bool CSMTPMailPart::SetAttachment(const std::string& path) {
    struct stat st {};
    // Only existence is tested here. The file is opened in GetBody, so it must still be there when
    // the message is sent, with the content it has then.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    m_strAttachPath = path;
    size_t slash = path.find_last_of('/');
    m_strAttachTitle = slash == std::string::npos ? path : path.substr(slash + 1);
    m_strContentType = "application/octet-stream";
    return true;
}

size_t CSMTPMailPart::AddChildPart(const CSMTPMailPart& part) {
    m_childParts.push_back(part);
    return m_childParts.size() - 1;
}

CSMTPMailPart* CSMTPMailPart::FindChildPart(const std::string& contentType) {
    // Searches direct children only and returns the first match. The pointer leads into the
    // vector, so adding or removing children can make it invalid.
    for (auto& child : m_childParts)
        if (child.m_strContentType == contentType) return &child;
    return nullptr;
}

std::string CSMTPMailPart::GetHeader(const std::string& parentBoundary) const {
    const bool attachment = IsAttachment();
    const bool children = !m_childParts.empty();
    // The line break just before "--" belongs to the delimiter, not to the content of the part
    // before it.
    std::string h = attachment ? "\r\n\r\n--" : "\r\n--";
    h += parentBoundary + "\r\nContent-Type: " + m_strContentType + "; charset=" + m_strCharset;
    if (attachment) h += "; " + MimeParameter("name", m_strAttachTitle);
    if (children) h += "; Boundary=\"" + m_strBoundary + "\"";
    h += "\r\n";
    // A part with children is sent as it is: no encoding may be declared for it.
    if (!children)
        h += attachment ? "Content-Transfer-Encoding: base64\r\n"
                        : "Content-Transfer-Encoding: quoted-printable\r\n";
    if (attachment)
        h += "Content-Disposition: attachment; " + MimeParameter("filename", m_strAttachTitle) + "\r\n";
    h += "\r\n";
    return h;
}

bool CSMTPMailPart::GetBody(std::string& body) const {
    body.clear();
    if (!m_childParts.empty()) {
        body = m_strText;
        return true;
    }
    if (!IsAttachment()) {
        body = EncodeQuotedPrintable(m_strText);
        return true;
    }
    std::string bytes;
    if (!ReadWholeFile(m_strAttachPath, bytes)) return false;
    CBase64 coder;
    coder.Encode(bytes.data(), bytes.size());
    const std::string& text = coder.GetText();
    // Each 76 characters gain a CRLF: 100 characters become lines of 76 and 24, 104 bytes in all,
    // just what is reserved.
    body.reserve(text.size() + text.size() / 38 + 2);
    for (size_t i = 0; i < text.size(); i += 76) {
        body.append(text, i, 76);
        body += "\r\n";
    }
    return true;
}

// The trailing "--" marks the last delimiter. No line end follows it, because the next part's
// header or the end-of-data mark begins with one.
std::string CSMTPMailPart::GetFooter() const {
    return m_childParts.empty() ? std::string() : "\r\n--" + m_strBoundary + "--";
}
