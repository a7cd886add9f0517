/*
 * Lists the present devices into a fixed table, then gives them display names that tell devices
 * with equal descriptions apart.
 */
#include "engine/capture/CaptureDeviceTable.h"

#include <map>

#include "engine/capture/CaptureGraph.h"
#include "platform/app/MessageBox.h"

int EnumerateCaptureDevices(CaptureDeviceTable& table, bool quiet) {
    // Entries past the new count would otherwise keep devices from an earlier enumeration.
    table.fill(CaptureDeviceInfo{});
    int count = -1;
    try {
        count = CCaptureGraph::EnumDevices(table);
    } catch (const CaptureGraphError& e) {
        if (!quiet) MessageBox("Quarvel Lookwright", CCaptureGraph::ErrorText(e.stringId), MsgIcon::Warning);
        return -1;
    }
    NumberDisplayNames(table, count);
    return count;
}

void NumberDisplayNames(CaptureDeviceTable& table, int count) {
    std::map<std::string, int> seen;
    for (int i = 0; i < count && i < kMaxCaptureDevices; ++i) {
        CaptureDeviceInfo& d = table[i];
        // A new key starts at 0, so the first device gets n = 1 and keeps its plain description.
        int n = ++seen[d.description];
        d.displayName = n == 1 ? d.description : d.description + "[" + std::to_string(n) + "]";
    }
}
