#pragma once
#include <QAbstractButton>
#include <QColor>
#include <vector>

#include "ui/toolkit/FocusMark.h"
#include "ui/toolkit/JpegPicture.h"

// What every skinned button shares: its pictures by slot, the pictures-given flag, hover tracking,
// the hand cursor of the hand variants, the keyboard focus mark, and the notifications to its owner
// (ToolkitMessages.h).
//
// A button draws nothing but its text until its class's setter gave it pictures; a picture that is
// missing stays empty and draws nothing. Pressing clears the hover look; the next mouse movement over
// the button brings it back. Each picture is fitted into the button (CJpegPicture mode 1). Focus
// reached with the keyboard is marked over the pictures (FocusMark.h), so Space is never pressed
// blind; a click gives none.
// UI thread only: owners on other threads queue their state changes to it.
class CSkinButtonBase : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHandCursorId = 831;

    ~CSkinButtonBase() override;

    int ControlId() const;
    bool IsHover() const { return m_hover; }
    bool PicturesGiven() const { return m_picturesGiven; }
    // The resource id of the picture on top in the current state; 0 when the state shows none.
    int ShownPictureId() const;
    // Draws the text with its top-left corner at `topLeft` on an opaque `background`, instead of
    // aligned in the button (the views' countdown digits).
    void SetTextSpot(QPoint topLeft, QColor background);
    // Whether the paint draws the focus mark: the button holds the focus and the keyboard gave it.
    bool FocusMarkShown() const { return hasFocus() && m_focus.FromKeyboard(); }

signals:
    // UWM_BUTTON_HOVER: queued at the end of every paint that drew the hover look.
    void Hovered(int controlId);
    // UWM_BUTTON_LEAVE: queued when the mouse leaves the button.
    void Left(int controlId);
    // The button's click, carrying its control id as the command id.
    void Command(int controlId);

protected:
    // What a paint draws: the picture slots bottom to top, whether that is the hover look, the text.
    struct PaintPlan {
        std::vector<int> layers;
        bool hoverLook = false;
        bool drawText = true;
        Qt::Alignment textAlign = Qt::AlignLeft | Qt::AlignVCenter;
        bool trimText = false;  // the text drawn without its leading and trailing blanks
        QColor textColor;       // invalid: the palette's button text
    };

    CSkinButtonBase(int controlId, int slotCount, QWidget* parent);

    // Loads picture `pictureId` into `slot`; 1 when it loaded, 0 when it stays empty.
    int LoadSlot(int slot, int pictureId);
    void MarkPicturesGiven() { m_picturesGiven = true; }
    // The hover flag as the paint sees it: never while the button is held down.
    bool HoverNow() const { return m_hover && !isDown(); }
    void UseHandCursor();

    virtual PaintPlan Plan() const = 0;
    // The mouse button went down on the button (the pressed look starts); latching classes latch here.
    virtual void OnPressedDown() {}
    // The click; sends Command. A toggle flips first.
    virtual void OnClicked();

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Slot {
        int id = 0;
        CJpegPicture picture;
    };
    void OnMouseMove();

    std::vector<Slot> m_slots;
    bool m_hover = false;
    bool m_tracking = false;  // armed with the hover flag, ended by the leave
    bool m_picturesGiven = false;
    QPoint m_textSpot{-1, -1};
    QColor m_textBackground;
    KeyboardFocus m_focus;
};
