#pragma once
#include <istream>
#include <map>
#include <string>
#include <vector>

// One row of the skin table (resources/skins/skins.txt): a picture to render, named by its resource id.
struct SkinEntry {
    int id = 0;
    int width = 0;
    int height = 0;
    std::string kind;   // jpeg, bitmap, cursor, icon
    std::string look;   // how the plate is drawn (normal, pressed, background, ...)
    std::string glyph;  // what is drawn on it, or "none"
    std::map<std::string, std::string> options;
    int line = 0;  // line in the table, for messages

    std::string Option(const std::string& key, const std::string& fallback = "") const;
    int IntOption(const std::string& key, int fallback) const;
};

// Reads the table: "id width height kind look glyph [key=value ...]" a line, a word starting with '#'
// starts a comment, a value with blanks goes in double quotes. Returns false and names the line in `error` on
// a malformed row, an unknown kind, a size outside 1..4096 or a repeated id; `out` then holds the rows read
// so far.
bool ReadSkinTable(std::istream& in, std::vector<SkinEntry>& out, std::string& error);

// Where a picture lives in the Qt resources, e.g. "skins/jpeg/702.jpg"; the registry looks it up there.
std::string SkinResourcePath(const std::string& kind, int id);
