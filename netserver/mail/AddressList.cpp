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

// A whole quoted string: printable text and quoted pairs between two quotes.
bool IsQuotedString(std::string_view s) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '"') return false;
        if (s[i] == '\\' && ++i + 1 >= s.size()) return false;
    }
    return true;
}

bool IsDomainLiteral(std::string_view s) {
    if (s.size() < 2 || s.front() != '[' || s.back() != ']') return false;
    for (unsigned char c : s.substr(1, s.size() - 2))
        if (c < 33 || c > 126 || c == '[' || c == ']' || c == '\\') return false;
    return true;
}

// The position of the first (or last) `c` outside quoted strings, or npos.
size_t FindUnquoted(std::string_view text, char c, bool last) {
    size_t found = std::string_view::npos;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (quoted && text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && text[i] == c) {
            found = i;
            if (!last) break;
        }
    }
    return found;
}

// The entry with its comments turned into spaces; false when a quote or a comment is not closed.
bool WithoutComments(std::string_view entry, std::string& out) {
    bool quoted = false;
    int depth = 0;
    for (size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if ((quoted || depth > 0) && c == '\\') {
            if (++i == entry.size()) return false;
            if (quoted) out += {c, entry[i]};
        } else if (depth > 0) {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (depth == 0) out += ' ';
        } else if (c == '"') {
            quoted = !quoted;
            out += c;
        } else if (c == '(' && !quoted) {
            depth = 1;
        } else {
            out += c;
        }
    }
    return !quoted && depth == 0;
}

// A display name: its words with the quotes of quoted strings taken off, single spaces between.
std::string Phrase(std::string_view text) {
    std::string name;
    bool quoted = false, space = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '\\' && i + 1 < text.size()) {
            name += text[++i];
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && IsSpace(c)) {
            space = !name.empty();
        } else {
            if (space) name += ' ';
            space = false;
            name += c;
        }
    }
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
    bool quoted = false, angle = false, group = false, broken = false;
    int depth = 0;
    const auto endEntry = [&] {
        CSMTPMailbox mailbox;
        if (!broken && ParseMailbox(entry, mailbox)) out.push_back(std::move(mailbox));
        entry.clear();
        broken = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((quoted || depth > 0) && c == '\\' && i + 1 < text.size()) {
            entry += {c, text[++i]};
            continue;
        }
        if (depth > 0) {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            // Anything goes inside quotes.
        } else if (c == '(') {
            depth = 1;
        } else if (angle && (c == ',' || c == ';')) {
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
            continue;
        }
        if (depth == 0 && !quoted && !angle && (c == ',' || c == ';')) {
            endEntry();
            if (c == ';') group = false;
            continue;
        }
        entry += c;
    }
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
