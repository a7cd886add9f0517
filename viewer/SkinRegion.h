#pragma once
#include <QRegion>
#include <cstdint>
#include <string>
#include <vector>

namespace kelview {

// The values of a layout's shape file: little-endian 16-bit numbers, at most the first 100.
// False when the file cannot be read.
bool ReadShapeValues(const std::string& path, std::vector<uint16_t>& values);

// The window region of a width x height window cut by a shape table: rows above v[0] and below
// v[3] go; rows v[0]..v[1]-1 keep left..right of one pair each; rows v[1]..v[2] keep left..right-1
// of one pair; rows v[2]+1..v[3] keep left+m..right-m of one pair each (m 1, and 2 on the last two
// rows). A row whose pair the table lacks is cut. Too short a table gives the whole window.
QRegion BuildSkinRegion(const std::vector<uint16_t>& v, int width, int height);

}  // namespace kelview
