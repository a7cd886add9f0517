#pragma once
#include <QRect>
#include <QString>

class CSkinImageHandButton;
class QWidget;

// The push button of the settings and tool dialogs: the dialog-button pictures (normal, pressed,
// hover, disabled), its text, placed at `rect`. Owned by `parent`. The OK button (id 1) is the
// window's default: Enter that no control took clicks it while it is enabled and shown.
CSkinImageHandButton* MakeDialogButton(QWidget* parent, int id, const QString& text, const QRect& rect);
