/*
 * Stores a control's number in its objectName and reads it back.
 */
#include "ui/toolkit/ControlId.h"

QString ControlObjectName(int id) {
    return QStringLiteral("id_%1").arg(id);
}

void SetControlId(QObject* control, int id) {
    if (control) control->setObjectName(ControlObjectName(id));
}

int ControlIdOf(const QObject* control) {
    if (!control) return -1;
    const QString name = control->objectName();
    if (!name.startsWith(QLatin1String("id_"))) return -1;
    bool ok = false;
    int id = name.mid(3).toInt(&ok);
    // "id_12x" does not parse and "id_-5" parses as negative; both give -1.
    return ok && id >= 0 ? id : -1;
}
