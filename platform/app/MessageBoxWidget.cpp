#include "platform/app/MessageBoxWidget.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/app/MessageBox.h"

namespace {
QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Warning: return QMessageBox::Warning;
        case MsgIcon::Error: return QMessageBox::Critical;
        case MsgIcon::Question: return QMessageBox::Question;
        default: return QMessageBox::Information;
    }
}

QMessageBox::StandardButtons ToQt(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        default: return QMessageBox::Ok;
    }
}
}  // namespace

void InstallWidgetMessageBoxes() {
    SetMessageBoxPresenter([](const std::string& title, const std::string& text, MsgIcon icon,
                              MsgButtons buttons) {
        QMessageBox box(ToQt(icon), QString::fromStdString(title), QString::fromStdString(text),
                        ToQt(buttons), QApplication::activeWindow());
        switch (box.exec()) {
            case QMessageBox::Yes: return MsgAnswer::Yes;
            case QMessageBox::No: return MsgAnswer::No;
            case QMessageBox::Cancel: return MsgAnswer::Cancel;
            default: return MsgAnswer::Ok;
        }
    });
}
