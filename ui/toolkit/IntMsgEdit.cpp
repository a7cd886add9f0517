#include "ui/toolkit/IntMsgEdit.h"

#include <QKeyEvent>
#include <QValidator>

#include "ui/toolkit/ControlId.h"

namespace {
// Strips everything but digits from what enters the edit by other ways than typing (paste, drop).
class DigitsOnly : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        QString digits;
        int newPos = 0;
        for (int i = 0; i < input.size(); ++i) {
            if (input[i] < u'0' || input[i] > u'9') continue;
            digits += input[i];
            if (i < pos) ++newPos;
        }
        input = digits;
        pos = newPos;
        return Acceptable;
    }
};
}  // namespace

CIntMsgEdit::CIntMsgEdit(int controlId, QWidget* parent) : QLineEdit(parent) {
    if (controlId >= 0) SetControlId(this, controlId);
    setValidator(new DigitsOnly(this));
}

void CIntMsgEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Backspace:
            if (event->isAutoRepeat()) {
                event->accept();
                return;
            }
            QLineEdit::keyPressEvent(event);
            emit DigitEdited();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            QLineEdit::keyPressEvent(event);  // the dialog's keys and editing keys, not characters
            return;
        default:
            break;
    }
    const QString text = event->text();
    if (text.isEmpty()) {  // movement and other keys that type nothing
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
        QLineEdit::keyPressEvent(event);
        emit DigitEdited();
        return;
    }
    event->accept();  // any other character is dropped
}
