#pragma once
#include <QObject>
#include <QString>
#include <QWidget>

// The tooltip of a view or dialog: one tool per control, its text shown when the mouse rests on the
// control. A second tool for the same control replaces the first. UI thread.
class CViewToolTip : public QObject {
    Q_OBJECT
public:
    explicit CViewToolTip(QWidget* owner);

    // Makes `text` the tooltip of the control `controlId` of `dialog`; false when the dialog has no
    // such control.
    bool AddToolForItem(int controlId, QWidget* dialog, const QString& text);
};
