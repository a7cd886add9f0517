#pragma once

class CGeneralData;

namespace kelview {

class CGeneralData;

// The file and cycle pages of the settings dialog are kelvane's, bound to kelvane's general record.
// These copy the fields of the same meaning (folders, name formats, limits, cycle periods) between
// the viewer's record and one of kelvane's, so the viewer's dialog shows and saves them through
// those pages. Nothing else of either record is touched.
void CopyToShared(const CGeneralData& viewer, ::CGeneralData& shared);
void CopyFromShared(const ::CGeneralData& shared, CGeneralData& viewer);

}  // namespace kelview
