/*
 * Maps the viewer's general record to the shared one and back through two tables of member
 * pointers, one for integers and one for strings. Both copy functions walk the same tables, so a
 * field listed once travels in both directions and the two cannot drift apart. A field missing
 * from the tables keeps its value on either side.
 */
#include "viewer/SharedGeneralFields.h"

#include "core/GeneralData.h"
#include "viewer/GeneralData.h"

namespace kelview {
namespace {
using ViewerRecord = CGeneralData;
using SharedRecord = ::CGeneralData;

// A member pointer names a field without naming a record, so one row serves any pair of records.
// Its type includes the field's type, which is why strings need a table of their own.
struct IntField {
    int32_t ViewerRecord::*viewer;
    int32_t SharedRecord::*shared;
};
struct StrField {
    std::string ViewerRecord::*viewer;
    std::string SharedRecord::*shared;
};

// Pair by meaning, not by name: the viewer's m_nVideoMinFreeMB goes with m_nVideoDeleteBelowMB,
// while the shared m_nVideoMinFreeMB belongs to the viewer's m_nVideoFreeSpaceMB. The snapshot
// limits cross in the same way. Matching equal names would swap two limits without a compile
// error, as all are int32_t.
const IntField kInts[] = {
    {&ViewerRecord::m_bVideoFreeSpaceCheck, &SharedRecord::m_bVideoMinFree},
    {&ViewerRecord::m_nVideoFreeSpaceMB, &SharedRecord::m_nVideoMinFreeMB},
    {&ViewerRecord::m_bDeleteOldVideos, &SharedRecord::m_bDeleteOldVideos},
    {&ViewerRecord::m_nVideoMaxAgeDays, &SharedRecord::m_nVideoMaxAgeDays},
    {&ViewerRecord::m_bDeleteOldestVideos, &SharedRecord::m_bDeleteOldestVideos},
    {&ViewerRecord::m_nVideoMinFreeMB, &SharedRecord::m_nVideoDeleteBelowMB},
    {&ViewerRecord::m_bSnapshotFreeSpaceCheck, &SharedRecord::m_bSnapMinFree},
    {&ViewerRecord::m_nSnapshotFreeSpaceMB, &SharedRecord::m_nSnapMinFreeMB},
    {&ViewerRecord::m_bDeleteOldSnapshots, &SharedRecord::m_bDeleteOldSnaps},
    {&ViewerRecord::m_nSnapshotMaxAgeDays, &SharedRecord::m_nSnapMaxAgeDays},
    {&ViewerRecord::m_bDeleteOldestSnapshots, &SharedRecord::m_bDeleteOldestSnaps},
    {&ViewerRecord::m_nSnapshotMinFreeMB, &SharedRecord::m_nSnapDeleteBelowMB},
    {&ViewerRecord::m_bDeleteOldLogs, &SharedRecord::m_bDeleteOldLogs},
    {&ViewerRecord::m_nLogMaxAgeDays, &SharedRecord::m_nLogMaxAgeDays},
    {&ViewerRecord::m_nCycleSecStandard, &SharedRecord::m_nCycle1Std},
    {&ViewerRecord::m_nCycleSec3H, &SharedRecord::m_nCycle3H},
    {&ViewerRecord::m_nCycleSec3V, &SharedRecord::m_nCycle3V},
    {&ViewerRecord::m_nCycleSec4H, &SharedRecord::m_nCycle4H},
    {&ViewerRecord::m_nCycleSec4V, &SharedRecord::m_nCycle4V},
    {&ViewerRecord::m_nCycleSec1At800, &SharedRecord::m_nCycle1At800},
    {&ViewerRecord::m_nCycleSec1At1024, &SharedRecord::m_nCycle1At1024},
    {&ViewerRecord::m_nCycleSec4At800, &SharedRecord::m_nCycle4At800},
    {&ViewerRecord::m_nCycleSec4At1024, &SharedRecord::m_nCycle4At1024},
    {&ViewerRecord::m_nCycleSec9At800, &SharedRecord::m_nCycle9At800},
    {&ViewerRecord::m_nCycleSec9At1024, &SharedRecord::m_nCycle9At1024},
};
const StrField kStrs[] = {
    {&ViewerRecord::m_strVideoFolder, &SharedRecord::m_strVideoFolder},
    {&ViewerRecord::m_strSnapshotFolder, &SharedRecord::m_strSnapshotFolder},
    {&ViewerRecord::m_strVideoNameFormat, &SharedRecord::m_strVideoNameFormat},
    {&ViewerRecord::m_strSnapshotNameFormat, &SharedRecord::m_strSnapNameFormat},
};
}  // namespace

void CopyToShared(const ViewerRecord& viewer, SharedRecord& shared) {
    // With m_nCycleSec3H at 20 in the viewer's record, its row sets m_nCycle3H to 20;
    // CopyFromShared reads the same row the other way.
    for (const IntField& f : kInts) shared.*f.shared = viewer.*f.viewer;
    for (const StrField& f : kStrs) shared.*f.shared = viewer.*f.viewer;
}

void CopyFromShared(const SharedRecord& shared, ViewerRecord& viewer) {
    for (const IntField& f : kInts) viewer.*f.viewer = shared.*f.shared;
    for (const StrField& f : kStrs) viewer.*f.viewer = shared.*f.shared;
}

}  // namespace kelview
