#pragma once
// What both programs' codec choosers show a person: the dialog's light brush behind black text
// whatever the programs' dark theme says, no text cut, and a readable list with grid lines.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/Readability.h"

inline std::vector<std::string> CodecChooserLookFaults(QDialog* dialog) {
    std::vector<std::string> faults;
    dialog->show();
    const QImage shot = dialog->grab().toImage();
    const QRgb brush = qRgb(245, 243, 243);
    if ((shot.pixel(dialog->width() - 3, dialog->height() - 3) | 0xFF000000) != brush)
        faults.push_back("the dialog is not on its brush");
    for (const std::string& cut : ClippedTexts(dialog)) faults.push_back("cut: " + cut);
    for (const std::string& list : UnreadableLists(dialog)) faults.push_back("unreadable: " + list);
    // Every caption and box text against what it stands on.
    auto check = [&](QWidget* w, const QRect& area, const QString& what) {
        if (TextContrast(w->grab(area).toImage()) < 4.5)
            faults.push_back("hard to read: " + what.toStdString());
    };
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisibleTo(dialog)) check(label, label->rect(), label->text());
    for (QGroupBox* group : dialog->findChildren<QGroupBox*>())
        check(group, QRect(0, 0, group->width(), group->fontMetrics().height() + 2), group->title());
    for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
        box->setText("MSVC");
        check(box, box->rect(), box->objectName());
    }
    // A grid line closes each row: the row's last pixel line differs from its middle, evenly across.
    auto* list = dialog->findChild<QTreeWidget*>();
    if (!list || list->topLevelItemCount() < 2) {
        faults.push_back("no list with rows");
        return faults;
    }
    list->clearSelection();
    const QRect row = list->visualItemRect(list->topLevelItem(1));
    const QImage rows = list->viewport()->grab().toImage();
    const int x = row.left() + 5;
    const QRgb middle = rows.pixel(x, row.center().y()), bottom = rows.pixel(x, row.bottom());
    const int right = std::min(row.right(), rows.width() - 1) - 30;
    if (middle == bottom || rows.pixel(right, row.bottom()) != bottom)
        faults.push_back("the list has no grid lines");
    return faults;
}
