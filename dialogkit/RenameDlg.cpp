/*
 * Builds five labelled rows, of which only the new name can be edited, and checks the typed name
 * when OK is pressed. The dialog renames nothing itself: the caller reads NewName after
 * acceptance. Until then m_newName stays empty.
 */
#include "dialogkit/RenameDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "dialogkit/AppSettingsText.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ControlId.h"

CRenameDlg::CRenameDlg(const std::string& oldName, const std::string& directory, const std::string& size,
                       const std::string& date, QWidget* parent)
    : QDialog(parent), m_oldName(oldName) {
    setWindowTitle("Rename Dialog");
    struct Row {
        int id;
        const char* label;
        // A reference is enough, as the rows are used only while the constructor's arguments are
        // alive.
        const std::string& text;
    };
    const Row rows[] = {{kOldName, "Old File Name:", oldName},
                        {kDirectory, "Directory:", directory},
                        {kSize, "Size:", size},
                        {kDate, "Date:", date},
                        {kNewName, "New Name:", oldName}};
    int y = 12;
    for (const Row& row : rows) {
        auto* label = new QLabel(row.label, this);
        label->setGeometry(12, y, 100, 22);
        auto* edit = new QLineEdit(QString::fromStdString(row.text), this);
        SetControlId(edit, row.id);
        edit->setGeometry(116, y, 300, 22);
        edit->setReadOnly(row.id != kNewName);
        // Each row overwrites m_edit, so the new-name row must stay last.
        m_edit = edit;
        y += 30;
    }
    auto* ok = new QPushButton("OK", this);
    SetControlId(ok, 1);
    ok->setGeometry(116, y + 6, 80, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CRenameDlg::accept);
    auto* cancel = new QPushButton("Cancel", this);
    SetControlId(cancel, 2);
    cancel->setGeometry(216, y + 6, 80, 26);
    connect(cancel, &QPushButton::clicked, this, &CRenameDlg::reject);
    // After five rows y is 162, which puts the buttons at 168 and makes the dialog 206 high.
    resize(430, y + 44);
    // Everything but the last character is offered for editing.
    m_edit->setFocus();
    // A name of 9 characters gets 8 selected; for an empty name max turns -1 into 0.
    m_edit->setSelection(0, std::max(0, static_cast<int>(m_edit->text().size()) - 1));
}

bool CRenameDlg::IsPlainFileName(const std::string& name) {
    // The explicit length of 3 keeps the NUL in the set, where a plain C string would end before
    // it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void CRenameDlg::accept() {
    const std::string typed = m_edit->text().toStdString();
    // An unchanged name is reported first, even if it would also fail the check below. Both
    // refusals return without closing the dialog.
    if (typed == m_oldName) {
        MessageBox(kSettingsBoxTitle, "Sorry, the new name should be different from the old name.");
        return;
    }
    if (!IsPlainFileName(typed)) {
        MessageBox(kSettingsBoxTitle, "Sorry, the new name must be a file name without a folder.");
        return;
    }
    m_newName = typed;
    QDialog::accept();
}
