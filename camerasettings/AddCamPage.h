#pragma once
#include <QColor>

#include "ui/toolkit/AnchorDialog.h"
#include "ui/toolkit/JpegPicture.h"

class QKeyEvent;
class QLabel;

// One step page of the add-camera wizard: a child page painted from the step skin, its texts black
// on the page colour and its step title black on white. UI thread.
class CAddCamPage : public CAnchorDialog {
    Q_OBJECT
public:
    static constexpr int kSkinId = 1076;
    static inline const QColor kPageColour{245, 244, 244};

    CAddCamPage(int templateId, QWidget* parent);

protected:
    // The step title at the top of the page.
    QLabel* AddTitle(int id, const char* text);
    // A plain static text; `id` -1 when the page never addresses it.
    QLabel* AddText(int id, const char* text, const QRect& rect);
    // Gives every text control made so far its black-on-page-colour look.
    void UsePageColours();
    void paintEvent(QPaintEvent* event) override;
    // Enter belongs to the wizard, not to the page (Escape goes to it as from every page).
    void keyPressEvent(QKeyEvent* event) override;

private:
    CJpegPicture m_skin;
};
