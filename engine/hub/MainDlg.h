#pragma once
#include <QDialog>

#include "core/SysDataStore.h"

// The hub: main window of kelvane. Builds the settings store and loads SysData.dat on
// construction; every way of ending (close, Escape, a signal) runs ExitSequence once.
class CMainDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Ends the modal run through the exit sequence. UI thread.
    void ExitApp();

    CSysDataStore m_store;

protected:
    void done(int result) override;

private:
    void ExitSequence();
    bool m_exited = false;
};
