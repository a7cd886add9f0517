#pragma once
#include <string>

// The programs' string resources, looked up by number. An unknown number gives "".
std::string LoadStringResource(int id);

enum : int {
    IDS_POSITION_FIRST = 51,  // the nine caption positions, 51 "Upper-Left" .. 59 "Lower-Right"
    IDS_PRODUCT_TITLE = 63,   // "Quarvel Pendravel 10.1"
    IDS_PRODUCT_VERSION = 64,
};
