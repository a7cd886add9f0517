#pragma once
#include <QObject>
#include <QString>
#include <QWidget>

// A control carries the number its dialog gives it as objectName "id_NNNN", so owners and tests
// find a control by its id.
QString ControlObjectName(int id);
void SetControlId(QObject* control, int id);
// The id of a control named "id_NNNN", else -1.
int ControlIdOf(const QObject* control);

// The child of `parent`, at any depth, with that id; nullptr when there is none.
template <class T = QWidget>
T* FindControl(const QObject* parent, int id) {
    return parent ? parent->findChild<T*>(ControlObjectName(id)) : nullptr;
}
