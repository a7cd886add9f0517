#pragma once
// Checks that what a window shows can be read: texts that fit their controls, and the contrast of
// text against what it stands on.
#include <QAbstractButton>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ui/toolkit/SkinButtonBase.h"

// The contrast ratio of two colours (1 to 21; text wants 4.5 or more).
inline double ContrastRatio(QRgb a, QRgb b) {
    auto luminance = [](QRgb c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of text in a picture of it: its most common colour is the background, the pixel
// furthest from it the text. 21 when the picture holds one colour only (nothing to read).
inline double TextContrast(const QImage& picture) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000];
    if (counts.size() < 2) return 21;
    const QRgb background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first;
    double best = 1;
    for (const auto& [colour, n] : counts) best = std::max(best, ContrastRatio(colour, background));
    return best;
}

// Every list of the window whose header, plain row or selected row reads below 4.5:1. Lists need
// two rows or more; the first is selected for the look.
inline std::vector<std::string> UnreadableLists(QWidget* window) {
    std::vector<std::string> bad;
    for (QTreeView* list : window->findChildren<QTreeView*>()) {
        if (!list->isVisibleTo(window) || !list->model() || list->model()->rowCount() < 2) continue;
        const std::string name = list->objectName().toStdString();
        QHeaderView* header = list->header();
        if (header->isVisible()) {
            const QRect first(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                              header->height());
            if (TextContrast(header->grab(first).toImage()) < 4.5) bad.push_back(name + ": header");
        }
        list->setCurrentIndex(list->model()->index(0, 0));
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        for (int row : {0, 1}) {
            const QRect r = list->visualRect(list->model()->index(row, 0));
            if (TextContrast(list->viewport()->grab(r).toImage()) < 4.5)
                bad.push_back(name + (row == 0 ? ": selected row" : ": row"));
        }
    }
    return bad;
}

// The texts of `window`'s shown labels, check boxes, radio buttons and push buttons that do not fit
// their control, each with the size it needs and the size it has.
inline std::vector<std::string> ClippedTexts(QWidget* window) {
    std::vector<std::string> clipped;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        QSize need;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            need = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            if (button->inherits("CSkinButtonBase") || button->inherits("QPushButton"))
                need = button->fontMetrics().size(Qt::TextSingleLine, text.trimmed()) + QSize(4, 0);
            else
                need = button->sizeHint();
        } else {
            continue;
        }
        if (text.isEmpty()) continue;
        if (need.width() > w->width() || need.height() > w->height())
            clipped.push_back(text.toStdString() + " needs " + std::to_string(need.width()) + "x" +
                              std::to_string(need.height()) + ", has " + std::to_string(w->width()) + "x" +
                              std::to_string(w->height()));
    }
    return clipped;
}

// The ids of `window`'s shown skinned buttons that were given pictures yet show none now: a
// picture missing from the skin table, or a state whose picture was never given.
inline std::vector<std::string> MissingPictures(QWidget* window) {
    std::vector<std::string> missing;
    for (CSkinButtonBase* b : window->findChildren<CSkinButtonBase*>())
        if (b->isVisibleTo(window) && b->PicturesGiven() && b->ShownPictureId() == 0)
            missing.push_back(b->objectName().toStdString());
    return missing;
}
