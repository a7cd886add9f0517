#pragma once
#include <QString>
#include <cstdint>
#include <string>

#include "dialogkit/CodecChooserBase.h"

class QLineEdit;

namespace kelview {

class CGeneralData;

// The viewer's codec chooser: two columns without titles, the compressor's name and the encoder
// that does the work, and a click shows the row's properties. The compressors here have no
// configuration or about box, so Settings... and About stay disabled. OK with a row selected hands
// back that row; Cancel hands back nothing. UI thread.
class CVCCodecDlg : public CCodecChooserBase {
    Q_OBJECT
public:
    static constexpr int kDriverId = 1787;
    static constexpr int kCodeId = 1788;
    static constexpr int kNoteId = 1092;
    static constexpr int kAboutId = 1789;
    static constexpr int kSettingsId = 1792;

    explicit CVCCodecDlg(QWidget* parent = nullptr);

    // The stored compressor name; its row, if any, is selected. Call before the dialog is shown.
    void SetCurrent(const std::string& name);

    // The chosen row's second column.
    QString ChosenPath() const;
    // Writes the chosen row's name and codes into `data`; false (data untouched) when nothing was chosen.
    bool StoreChoice(CGeneralData& data) const;

    // The handler code's four bytes as characters, a blank for each byte that is not printable.
    static QString CodeText(uint32_t handler);

private:
    void ShowRow(const CompressorInfo& row) override;

    QLineEdit* m_driver = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_note = nullptr;
};

}  // namespace kelview
