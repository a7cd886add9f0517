/*
 * Gives the whole application one dark look in three layers: the fonts and the Fusion style, then
 * a palette, then a style sheet. The palette colours what Fusion draws by itself, and the sheet
 * overrides it for the widget types it names. The focus mark colours come from the same constants,
 * so they follow the theme.
 */
#include "ui/toolkit/Theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include "platform/app/ProductFonts.h"

namespace {
// The skin's colours (the skin generator paints the window bands and plates from the same).
const QColor kWindow("#1F242B");
const QColor kBase("#303944");  // fields and check marks, a step above the panels so their boxes show
const QColor kAlternate("#1B2026");
const QColor kButton("#2E3640");
const QColor kInk("#E6EAF0");
const QColor kDimInk("#8A939E");
const QColor kAccent("#2C5279");
const QColor kLink("#5B9BD5");
const QColor kFocusOuter("#8CC4FF");  // lighter than the links: it must stand out on the blue panels too

// The sheet spells its colours out, so a change to a constant above has to be repeated here:
// #2C5279 is kAccent, #1B2026 is kAlternate, #2E3640 is kButton. Lists and text views use #15191E,
// darker than the kBase of other fields.
const char* const kStyleSheet = R"(
QHeaderView::section { background: #2E3640; color: #E6EAF0; border: 0; border-right: 1px solid #3D4754;
                       border-bottom: 1px solid #3D4754; padding: 2px 4px; }
QTreeView, QListView, QTableView, QTextEdit, QPlainTextEdit { background: #15191E; color: #E6EAF0;
                       alternate-background-color: #1B2026; selection-background-color: #2C5279;
                       selection-color: #FFFFFF; border: 1px solid #3D4754; }
QTreeView::item:selected, QListView::item:selected, QTableView::item:selected { background: #2C5279; color: #FFFFFF; }
QScrollBar:vertical { background: #1B2026; width: 12px; margin: 0; }
QScrollBar:horizontal { background: #1B2026; height: 12px; margin: 0; }
QScrollBar::handle { background: #3D4754; border-radius: 4px; min-height: 20px; min-width: 20px; }
QScrollBar::handle:hover { background: #4F5B6A; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QMenu { background: #1F242B; color: #E6EAF0; border: 1px solid #3D4754; }
QMenu::item:selected { background: #2C5279; color: #FFFFFF; }
QToolTip { background: #2E3640; color: #E6EAF0; border: 1px solid #3D4754; }
QMessageBox { background: #1F242B; }
QMessageBox QLabel { color: #E6EAF0; }
)";
}  // namespace

void ApplyProductTheme(QApplication& app) {
    InstallProductFonts();
    // The factory returns null for a style it does not have; the current style then stays.
    // setStyle takes ownership of the object.
    if (QStyle* fusion = QStyleFactory::create("Fusion")) app.setStyle(fusion);
    QPalette p;
    p.setColor(QPalette::Window, kWindow);
    p.setColor(QPalette::WindowText, kInk);
    p.setColor(QPalette::Base, kBase);
    p.setColor(QPalette::AlternateBase, kAlternate);
    p.setColor(QPalette::Text, kInk);
    p.setColor(QPalette::PlaceholderText, kDimInk);
    p.setColor(QPalette::Button, kButton);
    p.setColor(QPalette::ButtonText, kInk);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, kAccent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, kButton);
    p.setColor(QPalette::ToolTipText, kInk);
    p.setColor(QPalette::Link, kLink);
    // Must follow the calls above: setColor without a group writes the disabled group too and
    // would undo the dim ink.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, kDimInk);
    app.setPalette(p);
    app.setStyleSheet(kStyleSheet);
}

QColor FocusMarkOuterColor() {
    return kFocusOuter;
}

QColor FocusMarkInnerColor() {
    return kWindow;
}
