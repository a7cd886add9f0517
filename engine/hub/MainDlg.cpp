/*
 * Loads the settings when the window is built and saves them once when it ends, whether done or
 * the destructor comes first.
 */
#include "engine/hub/MainDlg.h"

#include <cstdio>

CMainDlg::CMainDlg(QWidget* parent) : QDialog(parent) {
    if (!m_store.SaveOrLoad(false))
        std::fprintf(stderr, "kelvane: %s\n", m_store.LastError().c_str());
    setWindowTitle("kelvane");
    resize(320, 240);
}

CMainDlg::~CMainDlg() { ExitSequence(); }

void CMainDlg::ExitApp() { done(QDialog::Accepted); }

void CMainDlg::done(int result) {
    ExitSequence();
    QDialog::done(result);
}

void CMainDlg::ExitSequence() {
    if (m_exited) return;
    // Set before the save, so a failed save is reported but not tried again by the destructor.
    m_exited = true;
    if (!m_store.SaveOrLoad(true))
        std::fprintf(stderr, "kelvane: failed to save the settings file: %s\n", m_store.LastError().c_str());
}
