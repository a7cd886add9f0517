#pragma once
#include <QFont>
#include <QWidget>
#include <vector>

// The owner-drawn popup menu of the views and dialogs: items on a light background, the chosen one
// on the selection picture (bitmap 704) in a black frame, and down the left edge a band (bitmap 705)
// with the product title reading upwards. The owner fills it, sets the band text mode and pops it up;
// the chosen item's command id comes back through Command once the menu has closed. Grayed items and
// separators cannot be chosen. UI thread.
//
// Geometry is measured at every change: the band is as wide as the band font's height + 10; an item
// is band + text width + 10 wide (a checked item leaves room for its mark) and text height + 10 high,
// a separator or an empty text 22 high; the band runs down the sum of this popup's item heights.
class CSkinMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSelectionBitmap = 704;
    static constexpr int kBandBitmap = 705;

    explicit CSkinMenu(QWidget* owner = nullptr);

    // 0 = the product title (string 63), 1 = the title from just after its first blank (the whole
    // title when it has none), any other value = no text. Starts at 2.
    void SetBandTextMode(int mode);
    int BandTextMode() const { return m_bandTextMode; }
    QString BandText() const;
    static QString BandTextFor(const QString& title, int mode);

    void AppendItem(int commandId, const QString& text);
    void AppendSeparator();
    bool RemoveItemAt(int position);
    bool HasMenu() const { return !m_items.empty(); }
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    // The command id at `position`; 0 for a separator, -1 outside the menu.
    int CommandAt(int position) const;
    QString TextOf(int commandId) const;
    // False when no item has that command id.
    bool EnableItem(int commandId, bool enabled);
    bool CheckItem(int commandId, bool checked);
    bool IsItemEnabled(int commandId) const;
    bool IsItemChecked(int commandId) const;

    int BandWidth() const { return m_bandWidth; }
    // The faces the items and the band are drawn in: the program's own, at the menu's sizes.
    const QFont& ItemFont() const { return m_menuFont; }
    const QFont& BandFont() const { return m_bandFont; }
    int TotalHeight() const { return m_totalHeight; }
    int ItemHeight(int position) const;
    // The item's row in the menu's own coordinates, band included.
    QRect ItemRect(int position) const;
    int SelectedPosition() const { return m_selected; }

    // Shows the menu with its top-left corner at `globalPos`, kept on the screen.
    void Popup(const QPoint& globalPos);

signals:
    void Command(int commandId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Item {
        int id = 0;
        QString text;
        bool separator = false;
        bool enabled = true;
        bool checked = false;
    };
    Item* Find(int commandId);
    const Item* Find(int commandId) const;
    void Measure();
    int PositionAt(const QPoint& pos) const;
    bool Selectable(int position) const;
    void Select(int position);
    void Choose(int position);
    void DrawItem(QPainter& painter, int position) const;
    void DrawMenuItem(QPainter& painter, const Item& item, const QRect& rect, bool selected) const;
    void DrawSideBand(QPainter& painter, const QRect& rect, const QString& text) const;

    std::vector<Item> m_items;
    std::vector<int> m_heights;
    QFont m_menuFont;
    QFont m_bandFont;
    int m_bandTextMode = 2;
    int m_bandWidth = 0;
    int m_totalHeight = 0;
    int m_width = 0;
    int m_selected = -1;
    bool m_armed = false;  // a release chooses only after the mouse worked inside this popup
};
