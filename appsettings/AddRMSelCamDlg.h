#pragma once
#include <QDialog>
#include <string>

class CSysDataStore;
class QComboBox;

// "Add the remote monitor camera" (template 413): one camera name, picked from the sorted list of
// the cameras or typed. OK refuses an empty name and keeps the dialog open. UI thread.
class CAddRMSelCamDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 413;
    static constexpr int kCameraCombo = 1101;

    explicit CAddRMSelCamDlg(const CSysDataStore& store, QWidget* parent = nullptr);

    QComboBox* Combo() const { return m_combo; }
    // The name taken by OK; empty until then.
    const std::string& ChosenName() const { return m_name; }
    void accept() override;

private:
    QComboBox* m_combo = nullptr;
    std::string m_name;
};
