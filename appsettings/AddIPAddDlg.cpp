/*
 * Builds four number fields and, on OK, joins them into one dotted address. The string is stored
 * only after all four parts have passed, so a refused value leaves the dialog open and the earlier
 * address untouched.
 */
#include "appsettings/AddIPAddDlg.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogkit/AppSettingsText.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ControlId.h"

CAddIPAddDlg::CAddIPAddDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Add IP Address");
    (new QLabel("Please input the IP address:", this))->setGeometry(12, 12, 250, 20);
    auto* address = new QWidget(this);
    SetControlId(address, kAddress);
    address->setGeometry(12, 38, 250, 24);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit("0", address);
        // The validator restrains typing but lets unfinished text stand, an empty field for
        // instance, so accept() checks each part again.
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
    std::string address;
    for (int i = 0; i < 4; ++i) {
        const QString text = m_fields[i]->text().trimmed();
        bool ok = text.isEmpty();  // a blank field counts as 0
        const int n = ok ? 0 : text.toInt(&ok);
        if (!ok || n < 0 || n > 255) {
            MessageBox(kSettingsBoxTitle, "Each part of the IP address must be a number from 0 to 255.");
            return;
        }
        if (i) address += ".";
        // Appending the parsed number instead of the typed text drops leading zeros: fields 010,
        // 0, blank and 7 give 10.0.0.7.
        address += std::to_string(n);
    }
    m_address = address;
    QDialog::accept();
}
