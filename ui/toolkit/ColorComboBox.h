#pragma once
#include <QComboBox>

// A combo box drawn black on white, its list included. Its owner learns of a choice through
// QComboBox::activated (the user's pick); the class gives no selection-change notice of its own.
class CColorComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CColorComboBox(int controlId = -1, QWidget* parent = nullptr);
};
