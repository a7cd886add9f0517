#pragma once
#include <QDialog>
#include <string>

class QLineEdit;

// "Rename Dialog" (template 633): shows a file's name, folder, size and date and asks for a new
// name. OK is refused while the name is unchanged or is no plain file name. UI thread.
class CRenameDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 633;
    enum ControlIdNumber { kOldName = 1777, kDirectory = 1778, kSize = 1779, kDate = 1780, kNewName = 1781 };

    CRenameDlg(const std::string& oldName, const std::string& directory, const std::string& size,
               const std::string& date, QWidget* parent = nullptr);

    // A name that stays inside its folder: not empty, not "." or "..", no "/", "\" or NUL.
    static bool IsPlainFileName(const std::string& name);

    const std::string& NewName() const { return m_newName; }
    void accept() override;

private:
    std::string m_oldName;
    std::string m_newName;
    QLineEdit* m_edit = nullptr;
};
