/*
 * Turns the text table of pictures into SkinEntry rows and builds the resource path of a picture.
 * Each line is split into words, its numbers are parsed and checked, and the row reaches the
 * caller's vector only after passing every check. The first bad row ends the reading, with its
 * line number in the message. Options are kept as text and parsed only when a caller asks for a
 * number.
 */
#include "resources/tools/SkinTable.h"

#include <charconv>
#include <set>

namespace {
// Splits a row into words; double quotes keep blanks inside a word and are dropped. A '#' that starts
// a word starts the comment; inside a word it is a character (color=#0C83D3).
bool SplitWords(const std::string& line, std::vector<std::string>& words) {
    std::string word;
    bool inQuotes = false, inWord = false;
    for (char c : line) {
        if (c == '#' && !inQuotes && !inWord) break;
        if (c == '"') {
            inQuotes = !inQuotes;
            // Set before any character arrives, so "" yields an empty word instead of none.
            inWord = true;
        } else if (!inQuotes && (c == ' ' || c == '\t' || c == '\r')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return !inQuotes;
}

bool ParseInt(const std::string& s, int& value) {
    // The end check rejects trailing text: "12px" stops at 'p' and fails. An empty string or a
    // number too big for int fails through ec.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}
}  // namespace

std::string SkinEntry::Option(const std::string& key, const std::string& fallback) const {
    auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
}

int SkinEntry::IntOption(const std::string& key, int fallback) const {
    int value = 0;
    // A missing option comes back as "", which does not parse, so missing and malformed values
    // both give the fallback.
    return ParseInt(Option(key), value) ? value : fallback;
}

bool ReadSkinTable(std::istream& in, std::vector<SkinEntry>& out, std::string& error) {
    static const std::set<std::string> kinds = {"jpeg", "bitmap", "cursor", "icon"};
    std::set<int> seen;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::vector<std::string> words;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (!SplitWords(line, words)) return fail("unclosed quote");
        // Blank and comment-only lines are skipped but still counted, so messages match the line
        // numbers in the file.
        if (words.empty()) continue;
        if (words.size() < 6) return fail("expected id width height kind look glyph");
        SkinEntry e;
        e.line = number;
        if (!ParseInt(words[0], e.id) || e.id <= 0) return fail("bad id '" + words[0] + "'");
        if (!ParseInt(words[1], e.width) || !ParseInt(words[2], e.height) || e.width < 1 || e.height < 1 ||
            e.width > 4096 || e.height > 4096)
            return fail("bad size");
        e.kind = words[3];
        e.look = words[4];
        e.glyph = words[5];
        if (!kinds.count(e.kind)) return fail("unknown kind '" + e.kind + "'");
        for (size_t i = 6; i < words.size(); ++i) {
            // Only the first '=' splits: "a=b=c" stores "b=c" under "a". "a=" stores an empty
            // value, and a repeated key keeps the last one.
            auto eq = words[i].find('=');
            if (eq == std::string::npos || eq == 0) return fail("expected key=value, got '" + words[i] + "'");
            e.options[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        // One id names one picture whatever its kind.
        if (!seen.insert(e.id).second) return fail("id " + std::to_string(e.id) + " given twice");
        out.push_back(std::move(e));
    }
    return true;
}

std::string SkinResourcePath(const std::string& kind, int id) {
    return "skins/" + kind + "/" + std::to_string(id) + (kind == "jpeg" ? ".jpg" : ".png");
}
