#include "ui/toolkit/DialogButton.h"

#include "ui/toolkit/SkinImageHandButton.h"

namespace {
constexpr int kNormal = 606, kPressed = 607, kHover = 605, kDisabled = 604;
}  // namespace

CSkinImageHandButton* MakeDialogButton(QWidget* parent, int id, const QString& text, const QRect& rect) {
    auto* button = new CSkinImageHandButton(id, parent);
    button->setText(text);
    button->SetImagesWithDisabled(kNormal, kPressed, kHover, kDisabled);
    button->setGeometry(rect);
    return button;
}
