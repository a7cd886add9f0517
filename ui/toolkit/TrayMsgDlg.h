#pragma once
#include <QDialog>

// A small message dialog (template 759): "Message Display" (1815) with OK (1) and Cancel (2).
// The hub holds one for its whole life and never shows it.
class CTrayMsgDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 759;
    explicit CTrayMsgDlg(QWidget* parent = nullptr);
};
