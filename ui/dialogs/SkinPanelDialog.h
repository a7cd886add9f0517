#pragma once
#include <QColor>
#include <QDialog>

#include "ui/toolkit/JpegPicture.h"

// A small captioned dialog painted from one skin picture: its client area takes the picture's size
// (`designSize` when the picture is missing), the picture is drawn fitted over it, and its static
// texts and check boxes sit on plates of the dialog's brush colour in black. UI thread.
class CSkinPanelDialog : public QDialog {
    Q_OBJECT
public:
    CSkinPanelDialog(int templateId, int skinId, QColor brush, QSize designSize, QWidget* parent);

    int SkinId() const { return m_skin.ResourceId(); }
    QColor BrushColor() const { return m_brush; }

protected:
    // Gives a static or check box the black-on-brush look.
    void UseBrush(QWidget* control) const;
    void paintEvent(QPaintEvent* event) override;

private:
    CJpegPicture m_skin;
    QColor m_brush;
};
