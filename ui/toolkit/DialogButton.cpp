#include "ui/toolkit/DialogButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>

#include "ui/toolkit/SkinImageHandButton.h"

namespace {
constexpr int kNormal = 606, kPressed = 607, kHover = 605, kDisabled = 604;
constexpr int kIdOk = 1;
constexpr int kCaptionMargin = 6;  // pixels left free around a caption
constexpr double kSmallestPoints = 6.0;

// Enter that no control of the window took clicks the window's OK button, as a dialog's default
// button does.
class DefaultButtonFilter : public QObject {
public:
    explicit DefaultButtonFilter(CSkinImageHandButton* button) : QObject(button), m_button(button) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (!m_button->isEnabled() || !m_button->isVisible()) return false;
        m_button->click();
        return true;
    }

private:
    CSkinImageHandButton* m_button;
};

// A push button that cannot be pressed looks so: its disabled picture and grey text follow its
// enabled state.
class EnabledLook : public QObject {
public:
    explicit EnabledLook(CSkinImageHandButton* button) : QObject(button), m_button(button) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) Follow();
        return false;
    }
    void Follow() { m_button->isEnabled() ? m_button->ShowEnabled() : m_button->ShowDisabled(); }

private:
    CSkinImageHandButton* m_button;
};
}  // namespace

CSkinImageHandButton* MakeDialogButton(QWidget* parent, int id, const QString& text, const QRect& rect) {
    auto* button = new CSkinImageHandButton(id, parent);
    button->setText(text);
    button->SetImagesWithDisabled(kNormal, kPressed, kHover, kDisabled);
    button->setGeometry(rect);
    // The buttons keep their fixed size: a caption longer than the usual few letters gets a smaller
    // font rather than losing its ends.
    QFont font = button->font();
    while (QFontMetrics(font).horizontalAdvance(text.trimmed()) + kCaptionMargin > rect.width() &&
           font.pointSizeF() > kSmallestPoints)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    if (font != button->font()) button->setFont(font);
    auto* look = new EnabledLook(button);
    button->installEventFilter(look);
    if (id == kIdOk && parent) parent->window()->installEventFilter(new DefaultButtonFilter(button));
    return button;
}
