#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Archive.h"
#include "viewer/GeneralData.h"

namespace kelview {

// The root of the viewer's settings: the layout of the last exit, the camera entries of the last
// camera list ("|" + picture URL each) and the program-wide options. UI thread only.
class CSysData {
public:
    CSysData();

    template <class V>
    void Fields(V& v) {
        v.Str(m_strReserved);
        v.Int(m_nReserved1, 0);
        v.Int(m_nReserved2, 1);
        v.Int(m_nViewNumber, 1);
        v.Int(m_nReserved3, 1);
        v.StrList(m_vecCameraUrls);
        v.Record(m_General);
        v.Time(m_tCreated);  // default set by the constructor
        v.Str(m_strReserved2);
    }

    std::string m_strReserved;
    int32_t m_nReserved1;
    int32_t m_nReserved2;
    int32_t m_nViewNumber;  // 1..14; anything else reads as the single view
    int32_t m_nReserved3;
    std::vector<std::string> m_vecCameraUrls;
    CGeneralData m_General;
    int64_t m_tCreated;
    std::string m_strReserved2;
};

}  // namespace kelview
