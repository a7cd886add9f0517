/*
 * Turns the hand cursor on once, at construction; states and painting stay those of the base.
 */
#pragma once
#include "ui/toolkit/SkinStateButton.h"

// CSkinStateButton showing the hand cursor.
class CSkinStateHandButton : public CSkinStateButton {
    Q_OBJECT
public:
    explicit CSkinStateHandButton(int controlId = -1, QWidget* parent = nullptr)
        : CSkinStateButton(controlId, parent) {
        UseHandCursor();
    }
};
