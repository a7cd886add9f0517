#pragma once
#include <QDialog>
#include <QSize>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/media/CompressorTable.h"

class QLineEdit;
class QTreeWidget;

// What the codec choosers of both programs share (template 634): the caption, the light dialog
// colours (black text on 245, 243, 243 whatever the programs' dark theme says), the compressor list
// with grid lines and full-row selection, one row per compressor of the compressor table, the
// "Current Selected Codec:" box, and OK and Cancel. Mouse and keyboard selection alike show the
// selected row; OK without a selected row keeps the dialog open. UI thread.
class CCodecChooserBase : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 634;
    static constexpr int kCurrentId = 1785;
    static constexpr int kListId = 1786;
    static constexpr int kOkId = 1790;
    static constexpr int kCancelId = 1791;

    // The row chosen with OK; nullptr before OK or after Cancel.
    const CompressorInfo* Chosen() const { return m_chosen; }
    QTreeWidget* List() const { return m_list; }

protected:
    struct Column {
        const char* title;
        int width;
    };
    struct Look {
        QSize size;
        std::vector<Column> columns;
        bool headerShown;
        std::function<QStringList(const CompressorInfo&)> rowTexts;
        int currentY;      // the "Current Selected Codec:" line
        int currentRight;  // where its box ends
        int buttonsY;      // OK and Cancel
    };
    CCodecChooserBase(const Look& look, QWidget* parent);

    // Selects the row of `row` (nullptr: none); `quiet`: without telling ShowRow.
    void SelectRow(const CompressorInfo* row, bool quiet);
    const CompressorInfo* SelectedRow() const;
    // A read-only box with its label at (x, y) of `parent`, the box `width` wide after the label.
    static QLineEdit* MakeField(QWidget* parent, int id, const QString& label, int x, int y, int width);
    QLineEdit* CurrentBox() const { return m_current; }

    // The selection moved to `row`: the base shows its name in the current box.
    virtual void ShowRow(const CompressorInfo& row);

private:
    void OnOk();

    QTreeWidget* m_list = nullptr;
    QLineEdit* m_current = nullptr;
    const CompressorInfo* m_chosen = nullptr;
};
