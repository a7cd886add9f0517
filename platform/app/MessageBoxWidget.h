#pragma once

// Installs the QMessageBox presenter behind MessageBox(). Call on the UI thread once a
// QApplication exists.
void InstallWidgetMessageBoxes();
