#pragma once
#include <QLineEdit>

// A digits-only edit that tells its owner about every accepted key. Typed digits are inserted and a
// backspace deletes (once: its auto-repeats are dropped), each followed by DigitEdited; every other
// typed character is dropped silently. Pasted or dropped text keeps only its digits. Owners still bound
// the number when they read it. UI thread.
class CIntMsgEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CIntMsgEdit(int controlId = -1, QWidget* parent = nullptr);

signals:
    // UWM_DIGIT_EDITED: after an accepted digit or backspace.
    void DigitEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
