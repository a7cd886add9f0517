#include "appsettings/AddIPAddDlg.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/toolkit/ControlId.h"

CAddIPAddDlg::CAddIPAddDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Add IP Address");
    (new QLabel("Please input the IP address:", this))->setGeometry(12, 12, 250, 20);
    auto* address = new QWidget(this);
    SetControlId(address, kAddress);
    address->setGeometry(12, 38, 250, 24);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit("0", address);
        field->setValidator(new QIntValidator(0, 255, field));
        field->setGeometry(62 * i, 0, 50, 24);
        m_fields[i] = field;
        if (i < 3) (new QLabel(".", address))->setGeometry(62 * i + 52, 0, 8, 24);
    }
    auto* ok = new QPushButton("OK", this);
    SetControlId(ok, 1);
    ok->setGeometry(40, 76, 80, 26);
    connect(ok, &QPushButton::clicked, this, &CAddIPAddDlg::accept);
    auto* cancel = new QPushButton("Cancel", this);
    SetControlId(cancel, 2);
    cancel->setGeometry(150, 76, 80, 26);
    connect(cancel, &QPushButton::clicked, this, &CAddIPAddDlg::reject);
    resize(280, 116);
}

void CAddIPAddDlg::accept() {
    m_address.clear();
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int n = m_fields[i]->text().toInt(&ok);
        if (i) m_address += ".";
        m_address += std::to_string(ok && n >= 0 && n <= 255 ? n : 0);
    }
    QDialog::accept();
}
