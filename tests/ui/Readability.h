#pragma once
// Checks that what a window shows can be read: texts that fit their controls, and the contrast of
// text against what it stands on.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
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

// What a picture of text shows: its most common colour is the background, and the pixel furthest
// from it the text, read as its contrast against the background (21 when the picture holds one
// colour only: nothing to read).
struct TextLook {
    QRgb background = 0;
    double contrast = 21;
};
inline TextLook LookOfText(const QImage& picture) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000];
    if (counts.empty()) return {};
    const QRgb background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first;
    if (counts.size() < 2) return {background, 21};
    double best = 1;
    for (const auto& [colour, n] : counts) best = std::max(best, ContrastRatio(colour, background));
    return {background, best};
}

// The contrast of text in a picture of it (see LookOfText).
inline double TextContrast(const QImage& picture) {
    return LookOfText(picture).contrast;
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

// Rows of band a skinned button's face keeps from the window's top edge, its 2-row line included.
inline constexpr int kFaceClearOfTop = 4;

// Every skinned button of the window that is not whole to the eye: lying partly outside the
// window, its face (what differs from the band colour of its corner) cut by the window or a view
// it sits in, or its face touching the window's top edge.
inline std::vector<std::string> CutButtons(QWidget* window) {
    std::vector<std::string> bad;
    for (CSkinButtonBase* b : window->findChildren<CSkinButtonBase*>()) {
        if (!b->isVisibleTo(window)) continue;
        const std::string name = b->objectName().toStdString();
        const QRect inWindow(b->mapTo(window, QPoint(0, 0)), b->size());
        if (!window->rect().contains(inWindow)) bad.push_back(name + ": outside the window");
        const QImage picture = b->grab().toImage();
        if (picture.isNull()) continue;
        const QRgb band = picture.pixel(0, 0);
        int faceTop = 0;
        // JPEG pictures: the band's pixels stray a little from its colour.
        auto plainRow = [&](int y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb c = picture.pixel(x, y);
                if (std::abs(qRed(c) - qRed(band)) + std::abs(qGreen(c) - qGreen(band)) +
                        std::abs(qBlue(c) - qBlue(band)) >
                    24)
                    return false;
            }
            return true;
        };
        while (faceTop < picture.height() && plainRow(faceTop)) ++faceTop;
        if (faceTop == picture.height()) continue;
        QRect shown = inWindow;
        for (QWidget* up = b->parentWidget(); up && up != window; up = up->parentWidget())
            shown &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
        const QRect face = inWindow.adjusted(0, faceTop * inWindow.height() / picture.height(), 0, 0);
        if (!shown.contains(face)) bad.push_back(name + ": face cut by its view");
        if (face.top() < kFaceClearOfTop) bad.push_back(name + ": face on the window's top edge");
    }
    return bad;
}

// Where `w` draws its text, in its own coordinates; empty when it shows none. Labels place it by
// their alignment, check boxes and radio buttons beside their mark, push buttons in the middle.
inline QRect TextRect(QWidget* w) {
    QString text;
    QRect area = w->rect();
    Qt::Alignment align = Qt::AlignCenter;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text();
        area = label->contentsRect();
        align = label->alignment();
        if (label->wordWrap()) return text.isEmpty() ? QRect() : area;
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = button->text();
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(w);
            option.text = text;
            const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
            area = w->style()->subElementRect(
                radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, w);
            align = Qt::AlignLeft | Qt::AlignVCenter;
        }
    }
    text = text.trimmed();
    if (text.isEmpty() || text.startsWith('<')) return QRect();  // rich text lays itself out
    QSize size = w->fontMetrics().size(Qt::TextShowMnemonic, text);
    size = size.boundedTo(area.size());
    return QStyle::alignedRect(w->layoutDirection(), align, size, area);
}

// What of `w` must stay uncovered: its text, and the mark of a check box or radio button.
inline QRect ShownRect(QWidget* w) {
    QRect shown = TextRect(w);
    const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
    if (shown.isEmpty() || (!radio && !qobject_cast<QCheckBox*>(w))) return shown;
    QStyleOptionButton option;
    option.initFrom(w);
    return shown.united(w->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, w));
}

namespace readability_detail {
// The controls of `window` that are shown, in the order they are painted (a widget before its
// children, a sibling before the later ones).
inline void PaintOrder(QWidget* w, QWidget* window, std::vector<QWidget*>& out) {
    for (QObject* child : w->children()) {
        auto* c = qobject_cast<QWidget*>(child);
        if (!c || c->isWindow() || !c->isVisibleTo(window)) continue;
        out.push_back(c);
        PaintOrder(c, window, out);
    }
}
// A control that covers all of its rectangle when painted.
inline bool Opaque(QWidget* w) {
    return w->autoFillBackground() || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
           qobject_cast<QPushButton*>(w) || w->inherits("CSkinButtonBase");
}
inline std::string Describe(QWidget* w) {
    std::string text;
    if (auto* label = qobject_cast<QLabel*>(w)) text = label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text().toStdString();
    const std::string name = w->objectName().toStdString();
    return "\"" + text + "\"" + (name.empty() ? std::string() : " (" + name + ")");
}
// The lines of a group box's frame and its title, in window coordinates.
inline std::vector<QRect> FrameBand(QGroupBox* group, QWidget* window) {
    const QRect r(group->mapTo(window, QPoint(0, 0)), group->size());
    const int title = group->title().isEmpty() ? 3 : group->fontMetrics().height() + 2;
    return {QRect(r.left(), r.top(), r.width(), title), QRect(r.left(), r.top(), 3, r.height()),
            QRect(r.right() - 2, r.top(), 3, r.height()), QRect(r.left(), r.bottom() - 2, r.width(), 3)};
}
}  // namespace readability_detail

// The texts (with the marks of check boxes and radio buttons) of `window` that something else is
// drawn over: a later neighbour that covers them, a later neighbour's text that runs into them, or
// the frame or title of a group box. Each entry names the text and what cuts it.
inline std::vector<std::string> OverlappedTexts(QWidget* window) {
    using namespace readability_detail;
    std::vector<QWidget*> order;
    PaintOrder(window, window, order);
    std::vector<std::string> cut;
    const auto inWindow = [window](QWidget* w, QRect r) {
        return r.translated(w->mapTo(window, QPoint(0, 0)));
    };
    for (size_t a = 0; a < order.size(); ++a) {
        QWidget* A = order[a];
        const QRect text = ShownRect(A);
        if (text.isEmpty() || (!qobject_cast<QLabel*>(A) && !qobject_cast<QAbstractButton*>(A))) continue;
        const QRect textIn = inWindow(A, text);
        for (size_t b = 0; b < order.size(); ++b) {
            QWidget* B = order[b];
            if (B == A || A->isAncestorOf(B) || B->isAncestorOf(A)) continue;
            if (auto* group = qobject_cast<QGroupBox*>(B)) {
                for (const QRect& line : FrameBand(group, window))
                    if (line.intersects(textIn)) {
                        cut.push_back(Describe(A) + " cut by the frame of group \"" +
                                      group->title().toStdString() + "\"");
                        break;
                    }
                continue;
            }
            if (b < a) continue;  // drawn under A
            const QRect over = Opaque(B) ? inWindow(B, B->rect()) : inWindow(B, TextRect(B));
            if (!over.isEmpty() && over.intersects(textIn))
                cut.push_back(Describe(A) + " covered by " + Describe(B));
        }
    }
    return cut;
}

// The texts of `window`'s shown, enabled labels, check boxes, radio buttons and push buttons that
// read below 4.5:1 against the pixels actually drawn under them in the whole window's picture.
inline std::vector<std::string> UnreadableTexts(QWidget* window) {
    const QImage picture = window->grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    std::vector<std::string> bad;
    std::vector<QWidget*> order;
    readability_detail::PaintOrder(window, window, order);
    for (QWidget* w : order) {
        if (!w->isEnabled() || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w))) continue;
        const QRect text = TextRect(w);
        if (text.isEmpty()) continue;
        const QRect r = text.translated(w->mapTo(window, QPoint(0, 0)));
        const QRect px(QPoint(qRound(r.left() * scale), qRound(r.top() * scale)), r.size() * scale);
        const double contrast = TextContrast(picture.copy(px.intersected(picture.rect())));
        if (contrast < 4.5)
            bad.push_back(readability_detail::Describe(w) + ": " + std::to_string(contrast).substr(0, 4) +
                          ":1");
    }
    return bad;
}

// A finding kept on purpose: the window and the start of the finding.
struct KnownFault {
    const char* window;
    const char* finding;
};

// `findings` of `window` without its known faults.
template <size_t N>
std::vector<std::string> WithoutKnownFaults(const KnownFault (&known)[N], const std::string& window,
                                            std::vector<std::string> findings) {
    std::erase_if(findings, [&](const std::string& f) {
        for (const KnownFault& k : known)
            if (window == k.window && f.starts_with(k.finding)) return true;
        return false;
    });
    return findings;
}
