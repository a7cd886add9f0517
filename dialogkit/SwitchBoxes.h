#pragma once
#include <QCheckBox>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/toolkit/ControlId.h"

// The on/off switches of a settings page, one check box per int field of its record (1 checked,
// 0 not). Shown boxes stand one under the other; hidden ones are still loaded and saved. UI thread.
template <class Record>
class SwitchBoxes {
public:
    struct Row {
        int id;
        const char* text;
        int32_t Record::*field;
        bool shown;
    };

    // Makes the boxes on `page`, the shown ones from `top` down, `step` pixels apart; each click
    // calls `changed` (when set) at once.
    void Build(QWidget* page, const std::vector<Row>& rows, int top, int step,
               std::function<void()> changed) {
        int y = top;
        for (const Row& row : rows) {
            auto* check = new QCheckBox(row.text, page);
            SetControlId(check, row.id);
            check->setAttribute(Qt::WA_TranslucentBackground);
            if (row.shown) {
                check->setGeometry(30, y, 520, 22);
                y += step;
            } else {
                check->hide();
            }
            QObject::connect(check, &QCheckBox::clicked, page, [changed] {
                if (changed) changed();
            });
            m_boxes.push_back({check, row.field});
        }
    }
    void Load(const Record& record) const {
        for (const Box& box : m_boxes) box.check->setChecked(record.*box.field != 0);
    }
    void Save(Record& record) const {
        for (const Box& box : m_boxes) record.*box.field = box.check->isChecked() ? 1 : 0;
    }

private:
    struct Box {
        QCheckBox* check;
        int32_t Record::*field;
    };
    std::vector<Box> m_boxes;
};
