#pragma once
#include <string>

#include "dialogkit/CodecChooserBase.h"

class CCameraData;

// The camera's codec chooser: one column, the compressor names. The caller gives the camera's
// current codec before running it; OK with a row selected hands back that row's compressor, Cancel
// hands back nothing. There are no DMO encoders on this system, so every choice is a compressor
// row. UI thread.
class CVCCodecDlg : public CCodecChooserBase {
    Q_OBJECT
public:
    explicit CVCCodecDlg(QWidget* parent = nullptr);

    // The current codec as the camera record stores it: its row is found by the exact name, else,
    // for a non-DMO codec, by its handler code. Call before the dialog is shown.
    void SetCurrent(const std::string& name, uint32_t handler, bool isDmo);
    void SetCurrent(const CCameraData& camera);

    // Writes the chosen row's name and codes into `camera` and clears its DMO mark; false (camera
    // untouched) when nothing was chosen.
    bool StoreChoice(CCameraData& camera) const;
};
