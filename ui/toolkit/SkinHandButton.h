/*
 * Sets the hand cursor once at construction and leaves all else to the plain button.
 */
#pragma once
#include "ui/toolkit/SkinButton.h"

// CSkinButton showing the hand cursor.
class CSkinHandButton : public CSkinButton {
    Q_OBJECT
public:
    explicit CSkinHandButton(int controlId = -1, QWidget* parent = nullptr) : CSkinButton(controlId, parent) {
        UseHandCursor();
    }
};
