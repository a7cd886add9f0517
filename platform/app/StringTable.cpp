#include "platform/app/StringTable.h"

#include <map>

namespace {
const std::map<int, std::string>& Table() {
    static const std::map<int, std::string> table = {
        {IDS_PRODUCT_TITLE, "Quarvel Pendravel 10.1"},
        {IDS_PRODUCT_VERSION, "10.1"},
        {51, "Upper-Left"},
        {52, "Top"},
        {53, "Upper-Right"},
        {54, "Left"},
        {55, "Centre"},
        {56, "Right"},
        {57, "Lower-Left"},
        {58, "Bottom"},
        {59, "Lower-Right"},
        {67, "Cannot find any camera device. Or the camera may be in use by other software."},
        {77, "Initialize the Direct Show failed.Please ensure that your DirectX is 8.1 or later."},
    };
    return table;
}
}  // namespace

std::string LoadStringResource(int id) {
    auto it = Table().find(id);
    return it == Table().end() ? std::string() : it->second;
}
