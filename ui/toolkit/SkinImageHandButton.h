/*
 * Sets the hand cursor once at construction; pictures and the disabled look stay with the parent.
 */
#pragma once
#include "ui/toolkit/SkinImageButton.h"

// CSkinImageButton showing the hand cursor.
class CSkinImageHandButton : public CSkinImageButton {
    Q_OBJECT
public:
    explicit CSkinImageHandButton(int controlId = -1, QWidget* parent = nullptr)
        : CSkinImageButton(controlId, parent) {
        UseHandCursor();
    }
};
