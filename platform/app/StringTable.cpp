/*
 * Looks up fixed texts by number in a map that lives as long as the process. LoadStringResource
 * hands out copies, so callers never hold references into the table.
 */
#include "platform/app/StringTable.h"

#include <map>

namespace {
const std::map<int, std::string>& Table() {
    // Built on the first call; C++ makes that safe when threads arrive together, and as nothing
    // changes the map afterwards, lookups need no lock.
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
        {68, "Initialize the Direct Show failed when creating the filter graph manager."},
        {69, "Initialize the Direct Show failed when creating the graph builder."},
        {70, "Initialize the Direct Show failed when checking the snapshot grabber."},
        {71,
         "Initialize the Direct Show failed when inserting the video capture device to the direct show "
         "filter graph."},
        {72, "Initialize the Direct Show failed when initializing a snapshot grabber."},
        {73, "Initialize the Direct Show failed when inserting the snapshot grabber."},
        {74, "Initialize the Direct Show failed when setting the media type of the snapshot grabber"},
        {75, "Initialize the Direct Show failed when new the null renderer."},
        {76, "Initialize the Direct Show failed when inserting the null renderer."},
        {77, "Initialize the Direct Show failed.Please ensure that your DirectX is 8.1 or later."},
    };
    return table;
}
}  // namespace

std::string LoadStringResource(int id) {
    // find adds no entry for a missing number, as operator[] would. The numbers have gaps: 60 is
    // not listed and gives "", while 63 gives the product title.
    auto it = Table().find(id);
    return it == Table().end() ? std::string() : it->second;
}
