#pragma once
#include <string>
#include <vector>

// One body part of a mail's MIME tree: a text, or a file attachment, with child parts below it.
// A value: copies are deep and keep the boundary.
class CSMTPMailPart {
public:
    CSMTPMailPart();  // "text/plain", "iso-8859-1", a fresh random boundary

    // Stores the text with every line end made CRLF; the content type becomes "text/plain".
    void SetText(const std::string& text);
    // False when the file's status can't be read; otherwise the part becomes an
    // "application/octet-stream" attachment titled with the file's name.
    bool SetAttachment(const std::string& path);

    // Appends a copy of `part`; returns its index.
    size_t AddChildPart(const CSMTPMailPart& part);
    // The first child whose content type is exactly `contentType`, or null.
    CSMTPMailPart* FindChildPart(const std::string& contentType);
    void RemoveChildParts() { m_childParts.clear(); }
    const std::vector<CSMTPMailPart>& GetChildParts() const { return m_childParts; }

    // The texts that go on the wire: the part's header (opened by the delimiter of the parent's
    // boundary and closed by an empty line), its body (Base64 lines of 76 characters for an attachment,
    // quoted-printable for a text; the text as it is for a part with children) and, for a part with
    // children, the closing delimiter of its own boundary. GetBody is false when the attached file
    // can't be read.
    std::string GetHeader(const std::string& parentBoundary) const;
    bool GetBody(std::string& body) const;
    std::string GetFooter() const;

    const std::string& GetText() const { return m_strText; }
    const std::string& GetContentType() const { return m_strContentType; }
    void SetContentType(const std::string& type) { m_strContentType = type; }
    const std::string& GetCharset() const { return m_strCharset; }
    void SetCharset(const std::string& charset) { m_strCharset = charset; }
    const std::string& GetBoundary() const { return m_strBoundary; }
    bool IsAttachment() const { return !m_strAttachPath.empty(); }

private:
    std::string m_strAttachPath;
    std::string m_strAttachTitle;
    std::string m_strContentType = "text/plain";
    std::string m_strCharset = "iso-8859-1";
    std::string m_strText;
    std::vector<CSMTPMailPart> m_childParts;
    std::string m_strBoundary;
};
