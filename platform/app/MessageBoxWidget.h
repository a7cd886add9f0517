#pragma once
#include <QMessageBox>
#include <memory>
#include <string>

#include "platform/app/MessageBox.h"

// Installs the QMessageBox presenters behind MessageBox() and ShowNotice(). Call on the UI thread
// once a QApplication exists.
void InstallWidgetMessageBoxes();

// The box the presenter shows, not yet shown: wide enough that the window frame shows its whole
// title. UI thread.
std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& title, const std::string& text, MsgIcon icon,
                                            MsgButtons buttons, QWidget* owner);
