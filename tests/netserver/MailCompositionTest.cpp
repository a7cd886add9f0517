/*
 * Checks how a mail is put together in memory, with no server involved: address lists are parsed,
 * names and text are encoded, and the resulting header and body strings are compared with exact
 * bytes. Most tests run a table of inputs and print the failing input with the message. The header
 * tests fill a CSMTPMail first and call BuildHeader last, since it writes what has been set by
 * then. Attachment tests write real files into a temporary folder, and the date tests change the
 * time zone of the whole process and put it back afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "netserver/mail/AddressList.h"
#include "netserver/mail/MimeEncoding.h"
#include "netserver/mail/SMTPMail.h"
#include "platform/app/Clock.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {
// Cuts at CRLF only, so a lone CR or LF stays inside its line. The rest after the last CRLF is
// added even when empty: "a\r\nb\r\n" gives "a", "b" and "", and an empty text gives one empty
// line. Callers have to allow for that last empty entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t crlf; (crlf = text.find("\r\n", start)) != std::string::npos; start = crlf + 2)
        lines.push_back(text.substr(start, crlf - start));
    lines.push_back(text.substr(start));
    return lines;
}

TEST(MailAddressList, SplitsTrimsAndSkipsOnlyBadEntries) {
    struct Case {
        const char* list;
        std::vector<std::pair<std::string, std::string>> expected;  // display name, address
    };
    const Case cases[] = {
        {" Site Guard <guard@example.test> ;  night@example.test ",
         {{"Site Guard", "guard@example.test"}, {"", "night@example.test"}}},
        {"\"Desk\" <desk@example.test>,", {{"Desk", "desk@example.test"}}},
        // A comma or a dot inside quotes belongs to the name.
        {"\"Dr. \xc3\x96laf, Jr.\" <olaf@example.org>, bob@example.org",
         {{"Dr. \xc3\x96laf, Jr.", "olaf@example.org"}, {"", "bob@example.org"}}},
        {"<\"night, desk\"@example.org>; \"a \\\"b\\\"\" <ab@example.org>",
         {{"", "\"night, desk\"@example.org"}, {"a \"b\"", "ab@example.org"}}},
        // Comments, even with separators or brackets in them, say nothing of the address.
        {"bob@example.org (night, desk), (x <y>) <desk@example.org>, Ann (on call; (2)) <ann@example.org>",
         {{"", "bob@example.org"}, {"", "desk@example.org"}, {"Ann", "ann@example.org"}}},
        // Groups give their mailboxes; an empty group gives none.
        {"Guards: a@example.org, \"B, b\" <b@example.org>; c@example.org, undisclosed-recipients:;",
         {{"", "a@example.org"}, {"B, b", "b@example.org"}, {"", "c@example.org"}}},
        {"ops@[192.0.2.1], b\xc3\xbcro@example.org",
         {{"", "ops@[192.0.2.1]"}, {"", "b\xc3\xbcro@example.org"}}},
        // Whatever is not an address is skipped; the addresses around it stay.
        {"not an address, x@example.org, @example.org, y@, a@b@c, a..b@example.org, \"Ann\" ann, "
         "<q@example.org> trailing, z@example.org",
         {{"", "x@example.org"}, {"", "z@example.org"}}},
        // An unclosed "<" loses its own entry, not its neighbours.
        {"Broken <guard@example.test; night@example.test", {{"", "night@example.test"}}},
        {"a@example.test>x<, <> ,;b@example.test", {{"", "b@example.test"}}},
        {"<evil@example.test\r\nRCPT TO:x@y>, bad\tto@example.test", {}},
    };
    for (const auto& c : cases) {
        auto got = CSMTPMail::ParseAddressList(c.list);
        // A wrong count must end the test here, because the loop below indexes the expected
        // entries by the position in the result.
        ASSERT_EQ(got.size(), c.expected.size()) << c.list;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].GetDisplayName(), c.expected[i].first) << c.list;
            EXPECT_EQ(got[i].GetAddress(), c.expected[i].second) << c.list;
        }
    }
}

// The list and the bare-address check read quotes, comments and domain literals alike: an
// address is taken from a list exactly when it is a bare address.
TEST(MailAddressList, TakesAnAddressExactlyWhenItIsBare) {
    const struct {
        const char* address;
        bool bare;
    } cases[] = {
        {"a@[IPv6:::1]", true},
        {"ops@[IPv6:2001:db8::1]", true},
        {"x@[192.0.2.1]", true},
        {"\"a:b;c,d\"@example.org", true},
        {"\"a@b\"@example.org", true},
        {"a@[x@y]", true},
        {"\"q\\\"x\"@example.org", true},
        {"a@[1.2.3", false},
        {"a@[1,2]", false},
        {"a@[]x", false},
        {"a:b@example.org", false},
        {"a@b@example.org", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBareAddress(c.address), c.bare) << c.address;
        // The address is tried alone and then inside angle brackets with a neighbour after it, so
        // both ways of writing a mailbox must agree with the bare-address check.
        for (const std::string& list :
             {std::string(c.address), "Desk <" + std::string(c.address) + ">, z@example.org"}) {
            const auto got = CSMTPMail::ParseAddressList(list);
            // Looks for the exact address instead of counting entries, since the second list also
            // holds the neighbour and a refused text may contain separators of its own, as
            // "a@[1,2]" does.
            const bool taken = std::any_of(
                got.begin(), got.end(), [&](const CSMTPMailbox& m) { return m.GetAddress() == c.address; });
            EXPECT_EQ(taken, c.bare) << list;
            if (list.find("z@example.org") != std::string::npos) {
                // The test for an empty result comes first because back() on an empty vector is
                // undefined; an empty result then fails the comparison in the ordinary way.
                EXPECT_EQ(got.empty() ? "" : got.back().GetAddress(), "z@example.org") << list;
            }  // its neighbour stays
        }
    }
}

// Names go into the header so that a reader gets the same name back: quoted when they hold
// what would end or split a mailbox, encoded words when they are not ASCII.
TEST(MailAddressList, DisplayNamesAreWrittenSoTheyReadBack) {
    // Inside quotes a quote or backslash gets a backslash before it. In an encoded word a space
    // becomes "_", and the dot and comma become =2E and =2C, so they can't be read as mailbox
    // syntax.
    const std::pair<std::string, std::string> cases[] = {
        {"Site Guard", "Site Guard"},
        {"Smith, J.", "\"Smith, J.\""},
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
        {"(desk) <x>", "\"(desk) <x>\""},
        {"Dr. \xc3\x96laf, Jr.", "=?utf-8?q?Dr=2E_=C3=96laf=2C_Jr=2E?="},
    };
    for (const auto& [name, written] : cases) {
        EXPECT_EQ(EncodeDisplayName(name, "utf-8"), written) << name;
        const auto back = CSMTPMail::ParseAddressList(written + " <a@example.org>");
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        if (written.rfind("=?", 0) == 0) continue;  // encoded words are the reader's to decode
        ASSERT_EQ(back.size(), 1u) << written;
        EXPECT_EQ(back[0].GetDisplayName(), name);
    }
}

// A blank is escaped only where it would end a line or the text, and a lone LF is data while CRLF
// is a line break. A soft break needs one column for its "=", so 200 letters split into 75, 75 and
// 50, yet 76 letters before a real CRLF fit unbroken. Thirty "=" become 90 characters: 25 whole
// escapes fill 75 columns and five go to the next line.
TEST(QuotedPrintable, EscapesAndLineBreaks) {
    const std::pair<std::string, std::string> cases[] = {
        {"a=b", "a=3Db"},
        {"tail \r\nnext\t", "tail=20\r\nnext=09"},
        {"caf\xc3\xa9", "caf=C3=A9"},
        {"lone\nlf", "lone=0Alf"},
        {std::string(200, 'x'),
         std::string(75, 'x') + "=\r\n" + std::string(75, 'x') + "=\r\n" + std::string(50, 'x')},
        {std::string(76, 'y') + "\r\n", std::string(76, 'y') + "\r\n"},
        // An escape is never cut by a soft line break.
        {std::string(30, '='),
         [] {
             std::string s;
             for (int i = 0; i < 25; ++i) s += "=3D";
             return s + "=\r\n=3D=3D=3D=3D=3D";
         }()},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(EncodeQuotedPrintable(in), out) << in;
}

TEST(QuotedPrintable, NoLineLongerThan76) {
    std::string text;
    // Mixes pieces of different encoded width, so that line limits fall at changing places: within
    // reach of a two-byte letter, an escape, a tab or a space.
    for (int i = 0; i < 300; ++i) text += i % 7 == 0 ? "\xc3\xa9 " : i % 11 == 0 ? "=\t" : "word ";
    // A run of blanks longer than a line has to be broken somewhere, and neither the soft breaks
    // nor the final CRLF may leave a bare blank before them.
    text += "\r\n" + std::string(100, ' ') + "\r\n";
    for (const auto& line : Lines(EncodeQuotedPrintable(text))) {
        EXPECT_LE(line.size(), 76u) << line;
        // back() needs a non-empty line, and Lines can return empty ones. Blanks at a line's end
        // may be stripped in transit, so none may stand there unescaped.
        EXPECT_TRUE(line.empty() || (line.back() != ' ' && line.back() != '\t')) << line;
    }
}

TEST(MailHeaderWords, OnlyWhatNeedsItIsEncoded) {
    EXPECT_EQ(EncodeHeaderWords("Email From kelvane? _yes_", "utf-8"), "Email From kelvane? _yes_");
    // The literal is split after \x9f because a hex escape takes in all hex digits that follow,
    // and the "e" would become part of it. In the result the space turns into "_", so a real
    // underscore must be written as =5F.
    EXPECT_EQ(EncodeHeaderWords("Gr\xc3\xbc\xc3\x9f"
                                "e a_b",
                                "utf-8"),
              "=?utf-8?q?Gr=C3=BC=C3=9Fe_a=5Fb?=");

    // Long values become several words of at most 75 characters; no UTF-8 character is cut.
    std::string longValue;
    // Each round encodes to ten characters, =E2=82=AC and "_", so the value needs 400. The frame
    // "=?utf-8?q?" and "?=" takes 12 of the 75 allowed, leaving 63 for content, so at least seven
    // words are needed.
    for (int i = 0; i < 40; ++i) longValue += "\xe2\x82\xac ";  // euro sign
    std::string encoded = EncodeHeaderWords(longValue, "utf-8");
    for (const auto& line : Lines(encoded)) {
        // Drops the white space that starts a folded line. A line without any encoded word makes
        // substr throw, which fails the test too.
        std::string word = line.substr(line.find("=?"));
        EXPECT_LE(word.size(), 75u);
        EXPECT_EQ(word.rfind("=?utf-8?q?", 0), 0u);
        EXPECT_EQ(word.substr(word.size() - 2), "?=");
        // The euro sign is the three bytes E2 82 AC; a word closing right after =E2=82 would have
        // cut it.
        EXPECT_EQ(word.find("=E2=82?="), std::string::npos) << word;
    }
}

// The injected text may survive inside a value, where it is harmless to the structure. What must
// not happen is "Bcc:" right after a CR or LF, where it would start a header line of its own,
// hence the line break in the searched strings.
TEST(MailHeader, LineBreaksInValuesCannotAddHeaderLines) {
    CSMTPMail mail;
    mail.SetCharset("utf-8");
    mail.SetFrom(CSMTPMailbox("cam@example.test", "Cam\r\nBcc: spy@example.test"));
    mail.SetSubject("Alert\r\nBcc: spy@example.test");
    mail.AddRecipients("guard@example.test", CSMTPMail::kTo);
    mail.SetReplyTo(
        CSMTPMailbox("guard@example.test\r\nBcc: spy@example.test", "Guard\nBcc: spy@example.test"));
    std::string header = mail.BuildHeader();
    EXPECT_EQ(header.find("\nBcc:"), std::string::npos) << header;
    EXPECT_EQ(header.find("\rBcc:"), std::string::npos) << header;
    // Now only the name holds a line break while the address is valid. The Reply-To line must
    // still be written, so dropping the whole field is no way to pass.
    mail.SetReplyTo(CSMTPMailbox("guard@example.test", "Guard\r\nBcc: spy@example.test"));
    header = mail.BuildHeader();
    EXPECT_EQ(header.find("\nBcc:"), std::string::npos) << header;
    EXPECT_NE(header.find("Reply-To: "), std::string::npos) << header;
}

TEST(MailHeader, AddressesStayPlainBesideEncodedNames) {
    CSMTPMail mail;
    mail.SetCharset("utf-8");
    mail.SetFrom(CSMTPMailbox("joerg@example.test", "J\xc3\xb6rg"));
    // One call takes a whole list. The header joins its mailboxes with a bare comma, whichever
    // separator the list used.
    mail.AddRecipients("Site Guard <guard@example.test>; night@example.test", CSMTPMail::kTo);
    mail.AddRecipients("b\xc3\xbcro@example.test", CSMTPMail::kBcc);
    mail.SetReplyTo(CSMTPMailbox("guard@example.test"));
    mail.SetSubject("Email From kelvane");
    std::string header = mail.BuildHeader();
    EXPECT_NE(header.find("From: =?utf-8?q?J=C3=B6rg?= <joerg@example.test>\r\n"), std::string::npos)
        << header;
    EXPECT_NE(header.find("To: Site Guard <guard@example.test>,night@example.test\r\n"), std::string::npos);
    EXPECT_NE(header.find("Subject: Email From kelvane\r\n"), std::string::npos);
    EXPECT_NE(header.find("Reply-To: guard@example.test\r\n"), std::string::npos);
    // The search is case-sensitive, so it would not match the "cc:" inside "Bcc:"; it shows that a
    // kind without recipients gets no line.
    EXPECT_EQ(header.find("Cc:"), std::string::npos);
    EXPECT_EQ(header.find("b\xc3\xbcro"), std::string::npos);  // Bcc never shows
    // The empty line that ends the header belongs to BuildHeader's result.
    EXPECT_EQ(header.substr(header.size() - 4), "\r\n\r\n");
}

// Every message gets an id of its own, on the sender's domain when it has a plain one.
TEST(MailHeader, EveryHeaderCarriesAFreshMessageId) {
    // Group 1 captures the domain. It stops at ">" or a line break, so the match can't run on into
    // another header line.
    const std::regex line("Message-ID: <[0-9a-f]+\\.[0-9a-f]{16}@([^>\r\n]+)>\r\n");
    const std::pair<std::string, std::string> cases[] = {
        {"cam4@example.org", "example.org"},
        {"cam4@[192.0.2.1]", "[192.0.2.1]"},
        {"cam4@b\xc3\xbcro.example", "localhost"},
        {"no address", "localhost"},
    };
    for (const auto& [from, domain] : cases) {
        CSMTPMail mail;
        mail.SetFrom(CSMTPMailbox(from));
        // Both headers come from the same unchanged mail, so the id must be made anew by each
        // BuildHeader call. The strings are kept in variables because the smatch results point
        // into them.
        const std::string first = mail.BuildHeader(), second = mail.BuildHeader();
        std::smatch a, b;
        ASSERT_TRUE(std::regex_search(first, a, line)) << first;
        ASSERT_TRUE(std::regex_search(second, b, line)) << second;
        EXPECT_EQ(a[1], domain);
        EXPECT_NE(a[0], b[0]) << "a second message, a second id";
    }
}

// Gives each test its own folder, as the test framework builds a new fixture object for every
// test. The alias below lends the suite the name MailBody.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override { m_dir = m_temp.Path().string(); }
    // Binary mode keeps bytes such as line ends unchanged. The stream is a temporary that closes
    // at the end of its statement, so the file is complete before its path is returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    ::TempFolder m_temp{"kv-mail"};  // the kit's, not this fixture
    std::string m_dir;
};

using MailBody = TempFolder;

TEST_F(MailBody, AttachmentSwitchesToMultipartWithoutEncodingOnTheRoot) {
    CSMTPMail mail;
    mail.SetCharset("utf-8");
    mail.AddTextBody("Motion on camera 1");
    EXPECT_FALSE(mail.IsMime());
    std::string plain = mail.BuildHeader();
    EXPECT_NE(
        plain.find(
            "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n"),
        std::string::npos);

    // This file was never written. The failed call must leave the mail as it was, still a plain
    // text message.
    EXPECT_FALSE(mail.AddAttachment(m_dir + "/missing.jpg"));
    EXPECT_FALSE(mail.IsMime());
    ASSERT_TRUE(mail.AddAttachment(Write("1-20240305-140309.jpg", "\xff\xd8\xff")));
    ASSERT_TRUE(mail.IsMime());

    const CSMTPMailPart& root = mail.GetRootPart();
    std::string header = mail.BuildHeader();
    EXPECT_NE(header.find("MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" +
                          root.GetBoundary() + "\"\r\n"),
              std::string::npos);
    EXPECT_EQ(header.find("Content-Transfer-Encoding"), std::string::npos);

    // The text added before the attachment has moved into the first child, with its charset, and
    // the picture follows it. The count is asserted because the children are indexed next.
    ASSERT_EQ(root.GetChildParts().size(), 2u);
    const CSMTPMailPart& text = root.GetChildParts()[0];
    EXPECT_EQ(text.GetContentType(), "text/plain");
    EXPECT_EQ(text.GetCharset(), "utf-8");
    EXPECT_EQ(text.GetText(), "Motion on camera 1");
    const CSMTPMailPart& picture = root.GetChildParts()[1];
    // The delimiter line uses the boundary of the enclosing part, passed in by the caller, and not
    // the picture's own, which differs.
    EXPECT_EQ(picture.GetHeader(root.GetBoundary()),
              "\r\n\r\n--" + root.GetBoundary() +
                  "\r\nContent-Type: application/octet-stream; charset=iso-8859-1; "
                  "name=\"1-20240305-140309.jpg\"\r\n"
                  "Content-Transfer-Encoding: base64\r\n"
                  "Content-Disposition: attachment; filename=\"1-20240305-140309.jpg\"\r\n\r\n");
    EXPECT_NE(root.GetBoundary(), picture.GetBoundary());
    EXPECT_EQ(root.GetBoundary().size(), 36u);
}

// The name is written as percent-encoded UTF-8 in both parameters: é gives %C3%A9, the space %20,
// and the semicolon %3B, which would otherwise end the parameter.
TEST_F(MailBody, FileNamesOutsideAsciiUseParameterEncoding) {
    CSMTPMailPart part;
    ASSERT_TRUE(part.SetAttachment(Write("Caf\xc3\xa9 1;2.jpg", "x")));
    std::string header = part.GetHeader("B");
    EXPECT_NE(header.find("; name*=utf-8''Caf%C3%A9%201%3B2.jpg\r\n"), std::string::npos) << header;
    EXPECT_NE(header.find("filename*=utf-8''Caf%C3%A9%201%3B2.jpg\r\n"), std::string::npos) << header;
}

TEST_F(MailBody, AttachmentBodyIsBase64InLinesOf76) {
    struct Case {
        size_t size;
        std::vector<size_t> lineLengths;
    };
    // Base64 turns 3 bytes into 4 characters, so 57 bytes fill exactly one line of 76. The 58th
    // byte starts a second line, padded to 4 characters, 114 bytes fill two lines, and an empty
    // file gives none.
    const Case cases[] = {{0, {}}, {57, {76}}, {58, {76, 4}}, {114, {76, 76}}};
    for (const auto& c : cases) {
        CSMTPMailPart part;
        ASSERT_TRUE(part.SetAttachment(Write("f" + std::to_string(c.size), std::string(c.size, '\x5a'))));
        std::string body;
        ASSERT_TRUE(part.GetBody(body));
        std::vector<size_t> lengths;
        for (const auto& line : Lines(body))
            if (!line.empty()) lengths.push_back(line.size());
        EXPECT_EQ(lengths, c.lineLengths) << c.size;
        EXPECT_TRUE(body.empty() || body.substr(body.size() - 2) == "\r\n");
    }
}

// SetAttachment succeeds while the file exists, but GetBody still depends on it later, and must
// report its loss instead of giving an empty body.
TEST_F(MailBody, AttachmentThatVanishedFailsTheBody) {
    CSMTPMailPart part;
    std::string path = Write("clip.avi", "RIFF");
    ASSERT_TRUE(part.SetAttachment(path));
    fs::remove(path);
    std::string body;
    EXPECT_FALSE(part.GetBody(body));
}

TEST(MailText, AnyLineEndsBecomeCrlfAndDotsStayAsTyped) {
    CSMTPMailPart part;
    // In ".\r\r\nlast" the first CR stands alone and counts as one break, and the CRLF after it as
    // another, which leaves an empty line. Leading dots are not doubled at this stage.
    part.SetText(".first\rsecond\nthird\r\n.\r\r\nlast");
    EXPECT_EQ(part.GetText(), ".first\r\nsecond\r\nthird\r\n.\r\n\r\nlast");
}

// Saves TZ before each test and restores it after, because the zone is process-wide and would leak
// into other tests.
class MailDate : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Kept apart from the value so that an unset TZ is unset again, not set to an empty
        // string. The value is copied since a later setenv may invalidate getenv's pointer.
        m_hadTz = tz != nullptr;
        if (tz) m_tz = tz;
    }
    void TearDown() override {
        if (m_hadTz)
            ::setenv("TZ", m_tz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        SetClockForTest({});
    }
    // Leaves the zone in force after it returns; tzset makes the C library take up the new value.
    static std::string In(const char* zone, int64_t t) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        return CSMTPMail::FormatDate(t);
    }
    bool m_hadTz = false;
    std::string m_tz;
};

TEST_F(MailDate, ZonesAndEnglishNames) {
    // POSIX zone strings count hours west of UTC.
    EXPECT_EQ(In("XST-5:30", 0), "Thu, 01 Jan 1970 05:30:00 +0530");
    // The time is 14:03:09 UTC, so one hour east gives 15:03:09, and 3:30 west gives 10:33:09 with
    // the offset -0330.
    EXPECT_EQ(In("XST-1", 1709647389), "Tue, 05 Mar 2024 15:03:09 +0100");
    EXPECT_EQ(In("XST5", 1709647389), "Tue, 05 Mar 2024 09:03:09 -0500");
    EXPECT_EQ(In("XST3:30", 1709647389), "Tue, 05 Mar 2024 10:33:09 -0330");
    EXPECT_EQ(In("UTC0", 1709647389), "Tue, 05 Mar 2024 14:03:09 +0000");

    SetClockForTest([] { return int64_t{1709647389}; });
    // Called only to set the zone; its result is dropped. With the clock fixed at 14:03:09 UTC,
    // the header's date must read 19:33:09 +0530.
    In("XST-5:30", 0);
    CSMTPMail mail;
    EXPECT_NE(mail.BuildHeader().find("\r\nDate: Tue, 05 Mar 2024 19:33:09 +0530\r\n"), std::string::npos);
}
}  // namespace
