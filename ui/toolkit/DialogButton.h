#pragma once
#include <QRect>
#include <QString>

class CSkinImageHandButton;
class QWidget;

// The push button of the settings and tool dialogs: the dialog-button pictures (normal, pressed,
// hover, disabled), its text, placed at `rect`. Owned by `parent`.
CSkinImageHandButton* MakeDialogButton(QWidget* parent, int id, const QString& text, const QRect& rect);
