#include "netserver/mail/AddressList.h"

#include <cstring>

#include "netserver/mail/MimeEncoding.h"

namespace {
bool IsControl(unsigned char c) {
    return (c < 32 && c != '\t') || c == 127;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

bool IsAtext(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80 ||
           (c != 0 && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Atoms of atext joined by single dots.
bool IsDotAtom(std::string_view s) {
    if (s.empty() || s.front() == '.' || s.back() == '.') return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '.') {
            if (s[i + 1] == '.') return false;
        } else if (!IsAtext(static_cast<unsigned char>(s[i]))) {
            return false;
        }
    }
    return true;
}

// What a domain literal may hold between its brackets: printable ASCII but brackets and
// backslash, and no list separator, so an unclosed "[" never takes the next entry with it.
bool IsDtext(unsigned char c) {
    return c >= 33 && c <= 126 && c != '[' && c != ']' && c != '\\' && c != ',' && c != ';';
}

bool IsDomainLiteral(std::string_view s) {
    if (s.size() < 2 || s.front() != '[' || s.back() != ']') return false;
    for (unsigned char c : s.substr(1, s.size() - 2))
        if (!IsDtext(c)) return false;
    return true;
}

// What a character of a header text is to the reader (RFC 5322 3.2): plain text, or part of a
// quoted string (its quote marks and the backslash of a quoted pair told apart), a comment or a
// domain literal. Only plain text holds separators.
enum class Span { Plain, QuoteMark, Quoted, Escape, Comment, Literal };

// The one reading of quotes, comments and domain literals: `visit(i, span)` for every character.
// A domain literal ends at "]" or before the first character it cannot hold. False when a quoted
// string, a comment or a domain literal is left open at the end.
template <class Visit>
bool ScanSpans(std::string_view text, Visit&& visit) {
    bool quoted = false, literal = false;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (literal && c != ']' && !IsDtext(static_cast<unsigned char>(c))) literal = false;
        if ((quoted || depth > 0) && c == '\\' && i + 1 < text.size()) {
            visit(i, quoted ? Span::Escape : Span::Comment);
            visit(++i, quoted ? Span::Quoted : Span::Comment);
        } else if (depth > 0) {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            visit(i, Span::Comment);
        } else if (quoted) {
            quoted = c != '"';
            visit(i, quoted ? Span::Quoted : Span::QuoteMark);
        } else if (literal) {
            literal = c != ']';
            visit(i, Span::Literal);
        } else if (c == '"') {
            quoted = true;
            visit(i, Span::QuoteMark);
        } else if (c == '(') {
            depth = 1;
            visit(i, Span::Comment);
        } else if (c == '[') {
            literal = true;
            visit(i, Span::Literal);
        } else {
            visit(i, Span::Plain);
        }
    }
    return !quoted && !literal && depth == 0;
}

// A whole quoted string: one quoted string from the first character to the last.
bool IsQuotedString(std::string_view s) {
    if (s.size() < 2 || s.front() != '"') return false;
    int marks = 0;
    bool endsQuoted = false;
    const bool closed = ScanSpans(s, [&](size_t i, Span span) {
        marks += span == Span::QuoteMark;
        endsQuoted = i + 1 == s.size() && span == Span::QuoteMark;
    });
    return closed && marks == 2 && endsQuoted;
}

// The position of the first (or last) plain `c`, or npos.
size_t FindUnquoted(std::string_view text, char c, bool last) {
    size_t found = std::string_view::npos;
    ScanSpans(text, [&](size_t i, Span span) {
        if (span == Span::Plain && text[i] == c && (last || found == std::string_view::npos)) found = i;
    });
    return found;
}

// The entry with each comment turned into a space; false when a quote, a comment or a domain
// literal is not closed.
bool WithoutComments(std::string_view entry, std::string& out) {
    bool inComment = false;
    const bool closed = ScanSpans(entry, [&](size_t i, Span span) {
        if (span != Span::Comment) {
            if (inComment) out += ' ';
            out += entry[i];
        }
        inComment = span == Span::Comment;
    });
    if (inComment) out += ' ';
    return closed;
}

// A display name: its words with the quotes of quoted strings taken off, single spaces between.
std::string Phrase(std::string_view text) {
    std::string name;
    bool space = false;
    ScanSpans(text, [&](size_t i, Span span) {
        if (span == Span::QuoteMark || span == Span::Escape) return;
        if (span == Span::Plain && IsSpace(text[i])) {
            space = !name.empty();
            return;
        }
        if (space) name += ' ';
        space = false;
        name += text[i];
    });
    return name;
}

// One mailbox of the list; false for anything else.
bool ParseMailbox(std::string_view entry, CSMTPMailbox& mailbox) {
    for (unsigned char c : entry)
        if (IsControl(c)) return false;
    std::string text;
    if (!WithoutComments(entry, text)) return false;
    // The angle bracket that opens the address lies outside quotes; the name before it may hold any.
    const size_t open = FindUnquoted(text, '<', false);
    std::string_view address = Trim(text);
    std::string name;
    if (open != std::string::npos) {
        const std::string_view rest = std::string_view(text).substr(open + 1);
        const size_t close = FindUnquoted(rest, '>', false);
        if (close == std::string_view::npos || !Trim(rest.substr(close + 1)).empty()) return false;
        address = Trim(rest.substr(0, close));
        name = Phrase(std::string_view(text).substr(0, open));
    }
    if (!IsBareAddress(address)) return false;
    mailbox = CSMTPMailbox(std::string(address), name);
    return true;
}
}  // namespace

bool IsBareAddress(std::string_view address) {
    const size_t at = FindUnquoted(address, '@', true);
    if (at == std::string_view::npos) return false;
    const std::string_view local = address.substr(0, at), domain = address.substr(at + 1);
    return (IsDotAtom(local) || IsQuotedString(local)) && (IsDotAtom(domain) || IsDomainLiteral(domain));
}

std::string_view DomainOf(std::string_view address) {
    const size_t at = FindUnquoted(address, '@', true);
    return at == std::string_view::npos ? std::string_view() : address.substr(at + 1);
}

std::vector<CSMTPMailbox> ParseAddressList(std::string_view text) {
    std::vector<CSMTPMailbox> out;
    std::string entry;
    bool angle = false, group = false, broken = false;
    const auto endEntry = [&] {
        CSMTPMailbox mailbox;
        if (!broken && ParseMailbox(entry, mailbox)) out.push_back(std::move(mailbox));
        entry.clear();
        broken = false;
    };
    ScanSpans(text, [&](size_t i, Span span) {
        const char c = text[i];
        if (span != Span::Plain) {
            entry += c;  // anything goes inside quotes, comments and domain literals
            return;
        }
        if (angle && (c == ',' || c == ';')) {
            // An address is never cut by a separator: the "<" was not closed, and only its own
            // entry is lost.
            broken = true;
            angle = false;
        } else if (c == '<') {
            angle = true;
        } else if (c == '>') {
            angle = false;
        } else if (c == ':' && !angle && !group) {
            // What came before names a group; its mailboxes follow, up to ";".
            entry.clear();
            broken = false;
            group = true;
            return;
        }
        if (!angle && (c == ',' || c == ';')) {
            endEntry();
            if (c == ';') group = false;
            return;
        }
        entry += c;
    });
    endEntry();
    return out;
}

std::string EncodeDisplayName(std::string_view name, const std::string& charset) {
    bool atoms = !name.empty() && name.front() != ' ' && name.back() != ' ';
    for (unsigned char c : name) {
        if (c < 32 || c > 126) return EncodeHeaderWords(name, charset);
        if (c != ' ' && !IsAtext(c)) atoms = false;
    }
    if (atoms) return std::string(name);
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}
