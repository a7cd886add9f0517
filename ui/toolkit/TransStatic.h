#pragma once
#include <QLabel>

// A static text drawn without background, so the skin shows through around its letters.
class CTransStatic : public QLabel {
    Q_OBJECT
public:
    explicit CTransStatic(int controlId = -1, QWidget* parent = nullptr);
};
