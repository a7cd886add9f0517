#pragma once
#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

#include "platform/media/CompressorTable.h"

class QLineEdit;
class QTreeWidget;

namespace kelview {

class CGeneralData;

// The viewer's codec chooser (template 634): one row per compressor of the compressor table, its
// name and the encoder that does the work; a click shows the row's properties. The compressors here
// have no configuration or about box, so Settings... and About stay disabled. OK with a row selected
// hands back that row; Cancel hands back nothing. UI thread.
class CVCCodecDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 634;
    static constexpr int kCurrentId = 1785;
    static constexpr int kListId = 1786;
    static constexpr int kDriverId = 1787;
    static constexpr int kCodeId = 1788;
    static constexpr int kNoteId = 1092;
    static constexpr int kAboutId = 1789;
    static constexpr int kOkId = 1790;
    static constexpr int kCancelId = 1791;
    static constexpr int kSettingsId = 1792;

    explicit CVCCodecDlg(QWidget* parent = nullptr);

    // The stored compressor name; its row, if any, is selected. Call before the dialog is shown.
    void SetCurrent(const std::string& name);

    // The row chosen with OK; nullptr before OK or after Cancel.
    const CompressorInfo* Chosen() const { return m_chosen; }
    // The chosen row's second column.
    QString ChosenPath() const { return m_chosenPath; }
    // Writes the chosen row's name and codes into `data`; false (data untouched) when nothing was chosen.
    bool StoreChoice(CGeneralData& data) const;

    // The handler code's four bytes as characters, a blank for each byte that is not printable.
    static QString CodeText(uint32_t handler);

    QTreeWidget* List() const { return m_list; }

private:
    void OnSelectionChanged();
    void OnOk();
    const CompressorInfo* SelectedRow() const;

    QTreeWidget* m_list = nullptr;
    QLineEdit* m_current = nullptr;
    QLineEdit* m_driver = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_note = nullptr;
    const CompressorInfo* m_chosen = nullptr;
    QString m_chosenPath;
};

}  // namespace kelview
