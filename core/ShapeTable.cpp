/*
 * Turns a table of 16-bit values into one span of kept columns per row, and such spans back into a
 * table. ShapeValuesOf decodes the bytes, and Take stores the values only once they pass its
 * checks; KeptRuns then hands them to ShapeRuns. ShapeValuesForRuns is the inverse, so the edge
 * offsets it adds must mirror those ShapeRuns removes.
 */
#include "core/ShapeTable.h"

#include <algorithm>
#include <fstream>
#include <utility>

namespace {
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Header and pairs of a parsed table.
struct Layout {
    // Rows a to b-1 have a pair each, rows b to m share one, rows m+1 to d have one each again.
    int a, b, m, d;
    size_t pairs;
};

// Needs at least four values. Header 2, 5, 9, 12 gives 3 + 1 + 3 = 7 pairs, so 18 values in all.
Layout HeaderOf(const std::vector<uint16_t>& v) {
    Layout l{v[0], v[1], v[2], v[3], 0};
    l.pairs = static_cast<size_t>((l.b - l.a) + 1 + (l.d - l.m));
    return l;
}
}  // namespace

bool ReadShapeValues(const std::string& path, std::vector<uint16_t>& values) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Only the first kMaxValues values count; a longer file is not read further.
    std::vector<uint8_t> bytes(ShapeTable::kMaxValues * 2);
    // A file shorter than the buffer is no failure: gcount tells how much arrived, and an empty
    // file yields no values.
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    values = ShapeValuesOf(bytes);
    return true;
}

std::vector<uint16_t> ShapeValuesOf(const std::vector<uint8_t>& bytes) {
    // Values are little-endian; an odd last byte is dropped, so 9 bytes give 4 values.
    const size_t count = std::min(bytes.size() / 2, ShapeTable::kMaxValues);
    std::vector<uint16_t> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return values;
}

bool ShapeTable::Parse(const std::vector<uint8_t>& bytes, std::string* error) {
    return Take(ShapeValuesOf(bytes), error);
}

bool ShapeTable::Take(std::vector<uint16_t> values, std::string* error) {
    // Cleared first, so a refused table leaves none behind and KeptRuns then returns only empty
    // runs.
    m_values.clear();
    if (values.size() < 4) {
        SetError(error, "the shape file holds no header");
        return false;
    }
    Layout l = HeaderOf(values);
    // Must come before pairs is used: with b below a the count could wrap to a huge size.
    if (!(l.a <= l.b && l.b <= l.m && l.m < l.d)) {
        SetError(error, "the shape file's row bounds are inconsistent");
        return false;
    }
    if (4 + 2 * l.pairs > values.size()) {
        SetError(error, "the shape file holds fewer edge pairs than its rows need");
        return false;
    }
    m_values = std::move(values);
    return true;
}

bool ShapeTable::ParseFile(const std::string& path, std::string* error) {
    std::vector<uint16_t> values;
    if (!ReadShapeValues(path, values)) {
        m_values.clear();
        SetError(error, "cannot open " + path);
        return false;
    }
    return Take(std::move(values), error);
}

std::vector<ShapeTable::Run> ShapeTable::KeptRuns(int width, int height) const {
    return ShapeRuns(m_values, width, height);
}

std::vector<ShapeTable::Run> ShapeRuns(const std::vector<uint16_t>& v, int width, int height) {
    // A run with left > right is empty, so rows the table does not reach keep nothing.
    std::vector<ShapeTable::Run> runs(static_cast<size_t>(std::max(height, 0)), ShapeTable::Run{0, -1});
    if (v.size() < 4 || width <= 0) return runs;
    const int a = v[0], b = v[1], m = v[2], d = v[3];
    // Pair k of the table; false when the table lacks it, which cuts the row.
    auto pair = [&](int k, int& left, int& right) {
        const size_t at = 4 + 2 * static_cast<size_t>(k);
        if (k < 0 || at + 1 >= v.size()) return false;
        left = v[at];
        right = v[at + 1];
        return true;
    };
    for (int row = a; row <= std::min(d, height - 1); ++row) {
        int left = 0, right = -1;
        bool kept = false;
        if (row < b) {
            kept = pair(row - a, left, right);
        } else if (row <= m) {
            kept = pair(b - a, left, right);
            --right;
        } else {
            // The first pair after the shared one belongs to row m+1. The last two rows are inset
            // by 2, earlier ones by 1.
            kept = pair(b - a + (row - m), left, right);
            const int inset = row >= d - 1 ? 2 : 1;
            left += inset;
            right -= inset;
        }
        if (kept)
            runs[static_cast<size_t>(row)] = ShapeTable::Run{std::max(left, 0), std::min(right, width - 1)};
    }
    return runs;
}

std::vector<uint16_t> ShapeValuesForRuns(const std::vector<ShapeTable::Run>& runs) {
    auto empty = [](const ShapeTable::Run& r) { return r.left > r.right; };
    int h = static_cast<int>(runs.size());
    int a = 0;
    while (a < h && empty(runs[a])) ++a;
    int d = h - 1;
    while (d >= a && empty(runs[d])) --d;
    if (a > d) return {};
    for (int row = a; row <= d; ++row)
        if (empty(runs[row])) return {};  // holes inside the outline cannot be expressed

    // The middle section: the longest block of equal runs.
    int bestStart = a, bestLen = 1;
    for (int row = a; row <= d;) {
        int end = row;
        while (end + 1 <= d && runs[end + 1].left == runs[row].left && runs[end + 1].right == runs[row].right)
            ++end;
        if (end - row + 1 > bestLen) {
            bestStart = row;
            bestLen = end - row + 1;
        }
        row = end + 1;
    }
    int b = bestStart, m = bestStart + bestLen - 1;
    // Take demands m < d, so the block gives up its last row, which then gets its own pair; a
    // one-row outline cannot do so.
    if (m == d) {
        if (m == b) return {};  // a bottom row is needed after the middle
        --m;
    }
    // Rows {2,5}, three times {0,7}, {2,5} become 0,1,3,4, then 2,5, then 0,8, then 0,7.
    std::vector<int> v = {a, b, m, d};
    for (int row = a; row < b; ++row) {
        v.push_back(runs[row].left);
        v.push_back(runs[row].right);
    }
    v.push_back(runs[b].left);
    v.push_back(runs[b].right + 1);
    for (int row = m + 1; row <= d; ++row) {
        int inset = row >= d - 1 ? 2 : 1;
        v.push_back(runs[row].left - inset);
        v.push_back(runs[row].right + inset);
    }
    if (v.size() > ShapeTable::kMaxValues) return {};
    std::vector<uint16_t> out;
    for (int x : v) {
        // A lower row whose left edge is less than its inset goes negative here, so the outline is
        // refused rather than wrapped.
        if (x < 0 || x > 0xFFFF) return {};
        out.push_back(static_cast<uint16_t>(x));
    }
    return out;
}
