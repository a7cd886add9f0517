#include "platform/app/MessageBoxWidget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QList>
#include <QSpacerItem>

namespace {
// The boxes on screen whose answer a caller waits for, the innermost last. UI thread.
QList<QMessageBox*> g_shown;

// Room the frame keeps beside its title: the window's own buttons and the edges.
constexpr int kFrameButtonsWidth = 140;

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Error:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        default:
            return QMessageBox::Information;
    }
}

QMessageBox::StandardButtons ToQt(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MsgButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
    }
}
}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& title, const std::string& text, MsgIcon icon,
                                            MsgButtons buttons, QWidget* owner) {
    auto box = std::make_unique<QMessageBox>(ToQt(icon), QString::fromStdString(title),
                                             QString::fromStdString(text), ToQt(buttons), owner);
    // A box sized to a short text would cut its title in the frame; window managers draw titles
    // bold, in about the program's face.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + kFrameButtonsWidth;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    return box;
}

void InstallWidgetMessageBoxes() {
    SetMessageBoxPresenter(
        [](const std::string& title, const std::string& text, MsgIcon icon, MsgButtons buttons) {
            auto box = MakeMessageBox(title, text, icon, buttons, QApplication::activeWindow());
            g_shown.push_back(box.get());
            const int pressed = box->exec();
            g_shown.removeOne(box.get());
            switch (pressed) {
                case QMessageBox::Yes:
                    return MsgAnswer::Yes;
                case QMessageBox::No:
                    return MsgAnswer::No;
                case QMessageBox::Cancel:
                    return MsgAnswer::Cancel;
                default:
                    return MsgAnswer::Ok;
            }
        });
    SetMessageBoxCloser([] {
        for (QMessageBox* box : g_shown) box->done(QMessageBox::Cancel);
    });
    SetNoticePresenter(
        [](const std::string& title, const std::string& text, MsgIcon icon, std::function<void()> closed) {
            // Modeless: the windows behind keep answering while the notice stands.
            QMessageBox* box =
                MakeMessageBox(title, text, icon, MsgButtons::Ok, QApplication::activeWindow()).release();
            box->setWindowModality(Qt::NonModal);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // Closed by its button or its frame, or deleted with its owner: either way it is gone.
            QObject::connect(box, &QObject::destroyed, [closed = std::move(closed)] {
                if (closed) closed();
            });
            box->show();
        });
}
