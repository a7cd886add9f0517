#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "netserver/mail/SMTPMailPart.h"
#include "netserver/mail/SMTPMailbox.h"

// One e-mail message: sender, recipients, subject, a body tree and the header built from them. Built
// once and sent once by CSMTPConnection; a value, so it can be built on one thread and sent on another.
// The first attachment switches the message to MIME: the root becomes "multipart/mixed" and the text
// moves into a "text/plain" child.
class CSMTPMail {
public:
    enum RecipientKind { kTo = 0, kCc = 1, kBcc = 2 };

    void SetFrom(const CSMTPMailbox& from) { m_from = from; }
    const CSMTPMailbox& GetFrom() const { return m_from; }
    void SetReplyTo(const CSMTPMailbox& replyTo) { m_replyTo = {replyTo}; }
    // Every mailbox of an address list (as ParseAddressList reads it), in one header as To has.
    void SetReplyTo(const std::string& list) { m_replyTo = ParseAddressList(list); }
    void SetSubject(const std::string& subject) { m_strSubject = subject; }

    // Appends a copy to the list of `kind`; its index, or -1 for an unknown kind.
    int AddRecipient(const CSMTPMailbox& mailbox, int kind);
    // Adds every mailbox of an address list; false only for an empty text.
    bool AddRecipients(const std::string& list, int kind);
    const std::vector<CSMTPMailbox>& GetRecipients(int kind) const;
    bool HasRecipients() const { return !m_to.empty() || !m_cc.empty() || !m_bcc.empty(); }

    // The mailboxes of an address list as ParseAddressList (AddressList.h) reads it.
    static std::vector<CSMTPMailbox> ParseAddressList(const std::string& text);

    // The character set of the text and of the encoded header words.
    void SetCharset(const std::string& charset) { m_rootPart.SetCharset(charset); }
    void AddTextBody(const std::string& text);
    // Attaches one file; false (and nothing added) when it does not exist.
    bool AddAttachment(const std::string& path);

    bool IsMime() const { return m_bMimeMode; }
    const CSMTPMailPart& GetRootPart() const { return m_rootPart; }

    // The message header, dated now, ending with an empty line.
    std::string BuildHeader() const;
    // RFC 5322 date of `t` in local time with English names, e.g. "Tue, 05 Mar 2024 14:03:09 +0530".
    static std::string FormatDate(int64_t t);

private:
    void SetMime(bool on);
    std::string HeaderMailbox(const CSMTPMailbox& mailbox) const;
    std::string HeaderMailboxList(const std::vector<CSMTPMailbox>& list) const;

    CSMTPMailbox m_from;
    std::string m_strSubject;
    std::string m_strMailer = "CSMTPConnection v2.17";
    std::vector<CSMTPMailbox> m_replyTo;
    CSMTPMailPart m_rootPart;
    std::vector<CSMTPMailbox> m_to;
    std::vector<CSMTPMailbox> m_cc;
    std::vector<CSMTPMailbox> m_bcc;
    bool m_bMimeMode = false;
};
