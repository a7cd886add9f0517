/*
 * Lays out, paints and runs a popup menu. Changes that can alter its size go through Measure,
 * which rebuilds the row heights; ItemRect adds these up for both painting and hit testing, so the
 * row drawn is the row clicked. Mouse and keyboard share one selection and end in Choose, which
 * hides the popup before emitting Command. m_heights must match m_items one to one, so code that
 * changes the list has to call Measure before a rectangle is asked for.
 */
#include "ui/toolkit/SkinMenu.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>

#include "platform/app/StringTable.h"
#include "ui/toolkit/ResourceRegistry.h"

namespace {
constexpr int kFrame = 1;        // the popup's border
constexpr int kCheckWidth = 14;  // room for a check mark at the right of a checked item
constexpr int kSeparatorHeight = 22;
const QColor kItemBack(0xEA, 0xEA, 0xEA);
const QColor kGrayedBack(192, 230, 238);
const QColor kGrayText(0x6D, 0x6D, 0x6D);
const QColor kShadow(0xA0, 0xA0, 0xA0);

// The program's own face at the menu's size, so the menu reads like every other window.
QFont MenuFont(int pixelSize) {
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Normal);
    return f;
}
}  // namespace

// As a Qt::Popup window it also receives presses made outside it, which mousePressEvent needs to
// close the menu.
CSkinMenu::CSkinMenu(QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint),
      m_menuFont(MenuFont(12)),
      m_bandFont(MenuFont(15)) {
    // Without tracking, moves would arrive only while a mouse button is held, and the highlight
    // would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CSkinMenu::SetBandTextMode(int mode) {
    m_bandTextMode = mode;
    update();
}

QString CSkinMenu::BandText() const {
    return BandTextFor(QString::fromStdString(CResourceRegistry::Instance().String(IDS_PRODUCT_TITLE)),
                       m_bandTextMode);
}

QString CSkinMenu::BandTextFor(const QString& title, int mode) {
    if (mode == 0) return title;
    if (mode == 1) {
        const int blank = title.indexOf(' ');
        return blank < 0 ? title : title.mid(blank + 1);
    }
    return {};
}

void CSkinMenu::AppendItem(int commandId, const QString& text) {
    m_items.push_back({commandId, text});
    Measure();
}

void CSkinMenu::AppendSeparator() {
    m_items.push_back({0, QString(), true});
    Measure();
}

bool CSkinMenu::RemoveItemAt(int position) {
    if (position < 0 || position >= ItemCount()) return false;
    m_items.erase(m_items.begin() + position);
    // Later items move up one place, so the old selection could now point at a different item.
    m_selected = -1;
    Measure();
    return true;
}

int CSkinMenu::CommandAt(int position) const {
    if (position < 0 || position >= ItemCount()) return -1;
    return m_items[position].separator ? 0 : m_items[position].id;
}

CSkinMenu::Item* CSkinMenu::Find(int commandId) {
    // Separators carry id 0 and are skipped, so a lookup of 0 cannot hit one. With duplicate ids
    // the first item wins.
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [&](const Item& i) { return !i.separator && i.id == commandId; });
    return it == m_items.end() ? nullptr : &*it;
}

const CSkinMenu::Item* CSkinMenu::Find(int commandId) const {
    return const_cast<CSkinMenu*>(this)->Find(commandId);
}

QString CSkinMenu::TextOf(int commandId) const {
    const Item* item = Find(commandId);
    return item ? item->text : QString();
}

bool CSkinMenu::EnableItem(int commandId, bool enabled) {
    Item* item = Find(commandId);
    if (!item) return false;
    item->enabled = enabled;
    update();
    return true;
}

bool CSkinMenu::CheckItem(int commandId, bool checked) {
    Item* item = Find(commandId);
    if (!item) return false;
    item->checked = checked;
    // A check mark widens its item, so the menu is measured again, not just repainted.
    Measure();
    return true;
}

bool CSkinMenu::IsItemEnabled(int commandId) const {
    const Item* item = Find(commandId);
    return item && item->enabled;
}

bool CSkinMenu::IsItemChecked(int commandId) const {
    const Item* item = Find(commandId);
    return item && item->checked;
}

int CSkinMenu::ItemHeight(int position) const {
    return position >= 0 && position < ItemCount() ? m_heights[position] : 0;
}

QRect CSkinMenu::ItemRect(int position) const {
    if (position < 0 || position >= ItemCount()) return {};
    // Rows start below the frame: after rows of 24 and 22, position 2 has its top at 1 + 24 + 22 =
    // 47.
    int top = kFrame;
    for (int i = 0; i < position; ++i) top += m_heights[i];
    return QRect(kFrame, top, m_width, m_heights[position]);
}

void CSkinMenu::Measure() {
    // Computed once, since the band font is set only in the constructor; a font height of 18 gives
    // a band of 28.
    if (m_bandWidth == 0) m_bandWidth = QFontMetrics(m_bandFont).height() + 10;
    const QFontMetrics fm(m_menuFont);
    m_heights.clear();
    m_totalHeight = 0;
    m_width = m_bandWidth;
    for (const Item& item : m_items) {
        int height = kSeparatorHeight;
        if (!item.separator && !item.text.isEmpty()) {
            // With a band of 28, a checked item whose text is 60 wide needs 28 + 60 + 10 + 14 =
            // 112, and the widest item sets the menu's width.
            m_width = std::max(m_width, m_bandWidth + fm.horizontalAdvance(item.text) + 10 +
                                            (item.checked ? kCheckWidth : 0));
            height = fm.height() + 10;
        }
        m_heights.push_back(height);
        m_totalHeight += height;
    }
    // A menu without items still gets one pixel of content, so it is 3 high with its frame.
    setFixedSize(m_width + 2 * kFrame, std::max(m_totalHeight, 1) + 2 * kFrame);
    update();
}

void CSkinMenu::Popup(const QPoint& globalPos) {
    // The clamping below uses width() and height(), so the size must be settled first; a menu that
    // was never filled has not been measured yet.
    Measure();
    m_selected = -1;
    // The popup may open while a mouse button is down; that button's release must not choose
    // whatever row lies under the pointer.
    m_armed = false;
    QPoint pos = globalPos;
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        // On an area from 0 to 1919, a menu 200 wide asked for at 1850 moves to 1720. The inner
        // max keeps the upper bound from falling below the lower one, which std::clamp requires,
        // when the menu is larger than the area.
        pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        pos.setY(std::clamp(pos.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    move(pos);
    show();
    setFocus();
}

int CSkinMenu::PositionAt(const QPoint& pos) const {
    for (int i = 0; i < ItemCount(); ++i)
        if (ItemRect(i).contains(pos)) return i;
    return -1;
}

bool CSkinMenu::Selectable(int position) const {
    // Grayed items pass, so they can be highlighted; it is Choose that refuses them.
    return position >= 0 && position < ItemCount() && !m_items[position].separator;
}

void CSkinMenu::Select(int position) {
    if (position == m_selected) return;
    m_selected = Selectable(position) ? position : -1;
    update();
}

void CSkinMenu::Choose(int position) {
    if (!Selectable(position) || !m_items[position].enabled) return;
    // Read before hide() and the signal, so nothing after this depends on the item list, which a
    // handler may change.
    const int id = m_items[position].id;
    hide();
    emit Command(id);
}

void CSkinMenu::mouseMoveEvent(QMouseEvent* event) {
    const int position = PositionAt(event->position().toPoint());
    if (position >= 0) m_armed = true;
    Select(position);
}

void CSkinMenu::mousePressEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint())) {
        hide();  // a click outside closes the popup without a command
        return;
    }
    m_armed = true;
}

void CSkinMenu::mouseReleaseEvent(QMouseEvent* event) {
    // Either button chooses, as the views track their menus with the right button.
    if (m_armed) Choose(PositionAt(event->position().toPoint()));
}

void CSkinMenu::keyPressEvent(QKeyEvent* event) {
    const int count = ItemCount();
    // Moves to the next selectable row, wrapping at the ends. Of 3 items with none selected, Down
    // starts from -1 and reaches 0, while Up starts from 3 and reaches 2. Adding 2 * count keeps
    // the dividend from going negative, and an empty menu never enters the loop, so there is no
    // division by zero. If all rows are separators, the selection stays as it is.
    auto step = [&](int direction) {
        for (int i = 1; i <= count; ++i) {
            int p =
                ((m_selected < 0 ? (direction > 0 ? -1 : count) : m_selected) + direction * i + 2 * count) %
                count;
            if (Selectable(p)) return Select(p);
        }
    };
    switch (event->key()) {
        case Qt::Key_Down:
            step(1);
            break;
        case Qt::Key_Up:
            step(-1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Choose(m_selected);
            break;
        case Qt::Key_Escape:
            hide();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
}

void CSkinMenu::leaveEvent(QEvent*) {
    Select(-1);
}

void CSkinMenu::hideEvent(QHideEvent*) {
    m_selected = -1;
}

void CSkinMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    for (int i = 0; i < ItemCount(); ++i) DrawItem(painter, i);
    // The band gets the summed row heights, without the frame.
    if (HasMenu()) DrawSideBand(painter, QRect(kFrame, kFrame, m_bandWidth, m_totalHeight), BandText());
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel larger than its size, hence the -1 to keep the
    // right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CSkinMenu::DrawItem(QPainter& painter, int position) const {
    QRect rect = ItemRect(position);
    rect.setLeft(rect.left() + m_bandWidth);  // items never paint under the band
    const Item& item = m_items[position];
    if (position == m_selected) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.drawImage(rect.adjusted(1, 1, -1, -1),
                          CResourceRegistry::Instance().Bitmap(kSelectionBitmap));
        DrawMenuItem(painter, item, rect, true);
    } else {
        painter.fillRect(rect, Qt::white);
        DrawMenuItem(painter, item, rect, false);
    }
}

void CSkinMenu::DrawMenuItem(QPainter& painter, const Item& item, const QRect& rect, bool selected) const {
    if (item.separator) {
        painter.fillRect(rect, kItemBack);
        // In a row 22 high with its top at 1, the dark line falls at 12 and the light one at 13.
        const int y = rect.top() + rect.height() / 2;
        painter.fillRect(QRect(rect.left() + 2, y, rect.width() - 2, 1),
                         kShadow);  // etched: shadow over light
        painter.fillRect(QRect(rect.left() + 2, y + 1, rect.width() - 2, 1), Qt::white);
        return;
    }
    if (item.text.isEmpty()) return;
    QColor text = Qt::black;
    if (!item.enabled) {
        // A selected grayed item keeps the selection picture behind it and differs only in its
        // text colour.
        if (!selected) painter.fillRect(rect, kGrayedBack);
        text = kGrayText;
    } else if (!selected) {
        painter.fillRect(rect, kItemBack);
    }
    painter.setFont(m_menuFont);
    painter.setPen(text);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.text);
    if (item.checked) {
        // The 9-pixel mark spans from 12 to 3 pixels left of the row's right edge, inside the room
        // Measure added for it.
        const QRectF mark(rect.right() - kCheckWidth + 2, rect.center().y() - 5, 9, 9);
        QPainterPath tick;
        tick.moveTo(mark.left(), mark.top() + 5);
        tick.lineTo(mark.left() + 3, mark.bottom());
        tick.lineTo(mark.right(), mark.top());
        // Keeps the antialiasing and the round pen from carrying over to the rows painted next.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(text, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
        painter.restore();
    }
}

void CSkinMenu::DrawSideBand(QPainter& painter, const QRect& rect, const QString& text) const {
    painter.drawImage(rect, CResourceRegistry::Instance().Bitmap(kBandBitmap));
    if (text.isEmpty()) return;
    painter.save();
    painter.setFont(m_bandFont);
    painter.setPen(Qt::black);
    // The text starts 6 pixels in and 5 above the bottom and reads upwards.
    painter.translate(rect.left() + 6, rect.bottom() + 1 - 5);
    // After this turn x runs up the band and y runs to the right, so the ascent used as y places
    // the baseline that far right of the origin and the tops of the letters face left.
    painter.rotate(-90);
    painter.drawText(QPoint(0, QFontMetrics(m_bandFont).ascent()), text);
    painter.restore();
}
