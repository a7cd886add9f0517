#pragma once
#include <QWidget>

#include "ui/toolkit/JpegPicture.h"

// The cover window shown while the main window starts up: a frameless window without parent that
// shows the program's cover picture, centred on the screen. The hub shows it before the slow
// start-up steps and deletes it at their end. UI thread.
class CCoverWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureId = 1060;

    CCoverWnd();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CJpegPicture m_picture;
};
