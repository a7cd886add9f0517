/*
 * Sets the hand cursor once at construction; latching and painting stay with the parent class.
 */
#pragma once
#include "ui/toolkit/SkinHoverButton.h"

// CSkinHoverButton showing the hand cursor.
class CSkinHoverHandButton : public CSkinHoverButton {
    Q_OBJECT
public:
    explicit CSkinHoverHandButton(int controlId = -1, QWidget* parent = nullptr)
        : CSkinHoverButton(controlId, parent) {
        UseHandCursor();
    }
};
