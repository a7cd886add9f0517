#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A layout's window outline, read from its shape file: little-endian 16-bit values, four row
// bounds A, B, M, D then left/right edge pairs (top rows A..B-1 one pair each, one pair for the
// middle rows B..M, one pair each for the bottom rows M+1..D). Rows outside A..D are cut.
class ShapeTable {
public:
    static constexpr size_t kMaxValues = 100;

    // Reads at most kMaxValues values. False, with a reason, when the header is inconsistent
    // (not A <= B <= M < D) or the file holds fewer pairs than the header asks for.
    bool Parse(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
    bool ParseFile(const std::string& path, std::string* error = nullptr);

    // One kept run per row (left..right inclusive; left > right for a row kept nowhere) of a
    // W x H window, top row first. Runs are clamped to 0..W-1; rows past the table are cut.
    struct Run {
        int left;
        int right;
    };
    std::vector<Run> KeptRuns(int width, int height) const;

    const std::vector<uint16_t>& Values() const { return m_values; }

private:
    bool Take(std::vector<uint16_t> values, std::string* error);

    std::vector<uint16_t> m_values;
};

// The first ShapeTable::kMaxValues values of a shape file as they stand, unchecked. False only when
// the file cannot be opened.
bool ReadShapeValues(const std::string& path, std::vector<uint16_t>& values);
// The little-endian values of `bytes`, at most ShapeTable::kMaxValues (an odd last byte is no value).
std::vector<uint16_t> ShapeValuesOf(const std::vector<uint8_t>& bytes);

// KeptRuns of any values, checked or not: a row whose pair the values lack is cut, and fewer than
// four values cut every row.
std::vector<ShapeTable::Run> ShapeRuns(const std::vector<uint16_t>& values, int width, int height);

// The values of a shape file whose kept area is `runs` (one per row, top first): the inverse
// of KeptRuns for outlines that are a rectangle with shaped top and bottom bands (the build
// makes the layouts' shape files with it). Empty when the outline needs more than 100 values.
std::vector<uint16_t> ShapeValuesForRuns(const std::vector<ShapeTable::Run>& runs);
