/*
 * Converts between a table of 16-bit values and one kept run per window row, both ends included.
 * The values are four row bounds a, b, m, d, then left and right pairs: one for each row from a to
 * b - 1, one shared by rows b to m, and one for each row from m + 1 to d. Parse checks the bounds
 * and the length once, which lets KeptRuns index without checks. ShapeValuesForRuns goes the other
 * way and must apply the opposite edge adjustments.
 */
#include "engine/layout/ShapeTable.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Header and pairs of a parsed table.
struct Layout {
    int a, b, m, d;
    size_t pairs;
};

Layout HeaderOf(const std::vector<uint16_t>& v) {
    Layout l{v[0], v[1], v[2], v[3], 0};
    // With a = 2, b = 5, m = 90, d = 93 this is 3 + 1 + 3 = 7 pairs, so the table needs 4 + 14 =
    // 18 values. The caller must have made sure that four values exist.
    l.pairs = static_cast<size_t>((l.b - l.a) + 1 + (l.d - l.m));
    return l;
}
}  // namespace

bool ShapeTable::Parse(const std::vector<uint8_t>& bytes, std::string* error) {
    // Cleared first, so after a failed parse no old outline remains and KeptRuns returns only
    // empty runs.
    m_values.clear();
    size_t count = std::min(bytes.size() / 2, kMaxValues);
    std::vector<uint16_t> values(count);
    // Values are stored low byte first: 0x34 0x12 reads as 0x1234. An odd last byte is ignored.
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (count < 4) {
        SetError(error, "the shape file holds no header");
        return false;
    }
    Layout l = HeaderOf(values);
    // The ordering also keeps the pair count from going negative before its cast to size_t. The
    // strict m < d means at least one row follows the middle section.
    if (!(l.a <= l.b && l.b <= l.m && l.m < l.d)) {
        SetError(error, "the shape file's row bounds are inconsistent");
        return false;
    }
    if (4 + 2 * l.pairs > count) {
        SetError(error, "the shape file holds fewer edge pairs than its rows need");
        return false;
    }
    m_values = std::move(values);
    return true;
}

bool ShapeTable::ParseFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_values.clear();
        SetError(error, "cannot open " + path);
        return false;
    }
    // Only the first kMaxValues values count; a longer file is not read further.
    std::vector<uint8_t> bytes(kMaxValues * 2);
    // A file shorter than the buffer makes this read fail by design; gcount still tells how many
    // bytes arrived, and Parse judges whether they are enough.
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return Parse(bytes, error);
}

std::vector<ShapeTable::Run> ShapeTable::KeptRuns(int width, int height) const {
    // A run of 0 to -1 is empty because left is greater than right. Rows the table does not cover
    // keep this value.
    std::vector<Run> runs(static_cast<size_t>(std::max(height, 0)), Run{0, -1});
    if (m_values.size() < 4 || width <= 0) return runs;
    Layout l = HeaderOf(m_values);
    auto pair = [&](size_t i) { return std::pair<int, int>(m_values[4 + 2 * i], m_values[5 + 2 * i]); };
    auto keep = [&](int row, int left, int right) {
        // The window may be smaller than the table: rows outside it are skipped and the ends are
        // clamped, so a right edge of 120 becomes 99 at width 100.
        if (row < 0 || row >= height) return;
        runs[static_cast<size_t>(row)] = Run{std::max(left, 0), std::min(right, width - 1)};
    };
    size_t p = 0;
    for (int row = l.a; row < l.b; ++row, ++p) {
        auto [left, right] = pair(p);
        keep(row, left, right);
    }
    auto [midLeft, midRight] = pair(p++);
    // Only the middle pair stores its right edge as one past the end: the pair 0, 100 keeps pixels
    // 0 to 99.
    for (int row = l.b; row <= l.m; ++row) keep(row, midLeft, midRight - 1);
    for (int row = l.m + 1; row <= l.d; ++row, ++p) {
        auto [left, right] = pair(p);
        // Pairs below the middle lie outside the kept run, by 2 in the last two rows and by 1
        // above those. The pair 10, 50 keeps 12 to 48 in the last row, but 11 to 49 further up.
        if (row >= l.d - 1)
            keep(row, left + 2, right - 2);
        else
            keep(row, left + 1, right - 1);
    }
    return runs;
}

// Returns an empty vector when the format cannot hold the outline: no kept row, a gap between kept
// rows, a single row, too many values, or a value outside 16 bits.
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
        // Strictly longer, so the first of several equally long blocks becomes the middle.
        if (end - row + 1 > bestLen) {
            bestStart = row;
            bestLen = end - row + 1;
        }
        row = end + 1;
    }
    int b = bestStart, m = bestStart + bestLen - 1;
    // Parse requires m < d, so a middle that reaches the last row gives that row up. Ten equal
    // rows 0 to 9 become b = 0, m = 8, d = 9, with row 9 stored as a pair of its own.
    if (m == d) {
        if (m == b) return {};  // a bottom row is needed after the middle
        --m;
    }
    std::vector<int> v = {a, b, m, d};
    for (int row = a; row < b; ++row) {
        v.push_back(runs[row].left);
        v.push_back(runs[row].right);
    }
    v.push_back(runs[b].left);
    v.push_back(runs[b].right + 1);
    for (int row = m + 1; row <= d; ++row) {
        // Must mirror the insets in KeptRuns, or a written table would read back as a different
        // outline.
        int inset = row >= d - 1 ? 2 : 1;
        v.push_back(runs[row].left - inset);
        v.push_back(runs[row].right + inset);
    }
    if (v.size() > ShapeTable::kMaxValues) return {};
    std::vector<uint16_t> out;
    for (int x : v) {
        // Tested before the narrowing cast, which would wrap. A last row starting at pixel 1 needs
        // a left value of 1 - 2 = -1, so that outline is refused.
        if (x < 0 || x > 0xFFFF) return {};
        out.push_back(static_cast<uint16_t>(x));
    }
    return out;
}
