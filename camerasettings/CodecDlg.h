#pragma once
#include <QDialog>
#include <string>

#include "platform/media/CompressorTable.h"

class CCameraData;
class QLineEdit;
class QTreeWidget;

// The camera's codec chooser (template 634): one row per compressor of the compressor table. The
// caller gives the camera's current codec before running it; OK with a row selected hands back
// that row's compressor, Cancel hands back nothing. There are no DMO encoders on this system, so
// every choice is a compressor row. UI thread.
class CVCCodecDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 634;
    static constexpr int kCurrentId = 1785;
    static constexpr int kListId = 1786;
    static constexpr int kOkId = 1790;
    static constexpr int kCancelId = 1791;

    explicit CVCCodecDlg(QWidget* parent = nullptr);

    // The current codec as the camera record stores it: its row is found by the exact name, else,
    // for a non-DMO codec, by its handler code. Call before the dialog is shown.
    void SetCurrent(const std::string& name, uint32_t handler, bool isDmo);
    void SetCurrent(const CCameraData& camera);

    // The row chosen with OK; nullptr before OK or after Cancel.
    const CompressorInfo* Chosen() const { return m_chosen; }
    // Writes the chosen row's name and codes into `camera` and clears its DMO mark; false (camera
    // untouched) when nothing was chosen.
    bool StoreChoice(CCameraData& camera) const;

    QTreeWidget* List() const { return m_list; }

private:
    void OnSelectionChanged();
    void OnOk();

    QTreeWidget* m_list = nullptr;
    QLineEdit* m_current = nullptr;
    const CompressorInfo* m_chosen = nullptr;
};
