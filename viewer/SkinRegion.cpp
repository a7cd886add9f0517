/*
 * Reads a layout's shape table and builds the window region from it row by row, one rectangle of
 * height 1 for each row that stays.
 */
#include "viewer/SkinRegion.h"

#include <algorithm>
#include <fstream>

namespace kelview {

bool ReadShapeValues(const std::string& path, std::vector<uint16_t>& values) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    values.clear();
    unsigned char pair[2];
    // Low byte first: 0x34 0x12 gives 0x1234. An odd last byte fails the read and is dropped.
    while (values.size() < 100 && in.read(reinterpret_cast<char*>(pair), 2))
        values.push_back(static_cast<uint16_t>(pair[0] | pair[1] << 8));
    return true;
}

QRegion BuildSkinRegion(const std::vector<uint16_t>& v, int width, int height) {
    const QRegion whole(0, 0, width, height);
    if (v.size() < 4) return whole;
    const int a = v[0], b = v[1], m = v[2], d = v[3];
    auto pair = [&](int k, int& left, int& right) {
        const size_t at = 4 + 2 * static_cast<size_t>(k);
        if (k < 0 || at + 1 >= v.size()) return false;
        left = v[at];
        right = v[at + 1];
        return true;
    };
    QRegion region;
    for (int y = std::max(0, a); y <= std::min(d, height - 1); ++y) {
        int left = 0, right = -1;
        bool ok = false;
        if (y < b) {
            ok = pair(y - a, left, right);
        } else if (y <= m) {
            ok = pair(b - a, left, right);
            --right;
        } else {
            // With a=0, b=3, m=10, d=13, rows 0 to 2 use pairs 0 to 2, rows 3 to 10 share pair 3,
            // and rows 11 to 13 use pairs 4 to 6.
            ok = pair(b - a + (y - m), left, right);
            const int margin = y >= d - 1 ? 2 : 1;
            left += margin;
            right -= margin;
        }
        left = std::max(left, 0);
        right = std::min(right, width - 1);
        if (ok && left <= right) region += QRect(left, y, right - left + 1, 1);
    }
    return region;
}

}  // namespace kelview
