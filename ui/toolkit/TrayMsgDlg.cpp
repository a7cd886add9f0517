/*
 * Lays out a fixed dialog by hand and gives each control its template id; OK closes it as
 * accepted, Cancel as rejected.
 */
#include "ui/toolkit/TrayMsgDlg.h"

#include <QLabel>
#include <QPushButton>

#include "ui/toolkit/ControlId.h"

CTrayMsgDlg::CTrayMsgDlg(QWidget* parent) : QDialog(parent) {
    SetControlId(this, kTemplateId);
    setWindowTitle("Dialog");
    // 1.5 pixels a unit across gives 279; 1.625 down gives 146.25, cut to 146.
    resize(279, 146);  // 186 x 90 dialog units
    auto* text = new QLabel("Message Display", this);
    SetControlId(text, 1815);
    text->setGeometry(10, 10, 180, 20);
    auto* ok = new QPushButton("OK", this);
    SetControlId(ok, 1);
    ok->setGeometry(195, 10, 75, 23);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    SetControlId(cancel, 2);
    cancel->setGeometry(195, 40, 75, 23);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
