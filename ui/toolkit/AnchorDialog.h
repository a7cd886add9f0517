#pragma once
#include <QDialog>

class QSizeGrip;

// The dialog base of the wizard, settings and file pages. No page anchors controls, so a resize only
// repaints the dialog with its children; a minimised dialog is not repainted. A minimum track size is
// kept only when both values are given (-1 = none); the optional size grip hides while maximised.
// UI thread.
class CAnchorDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAnchorDialog(int templateId, QWidget* parent = nullptr);

    int TemplateId() const { return m_templateId; }
    // Makes the dialog a modeless child page of `container`, which shows, hides and moves it.
    void CreateAsChild(QWidget* container);
    void SetMinTrackSize(int width, int height);
    void ShowSizeGrip(bool on);
    bool HasSizeGrip() const { return m_sizeGripOn; }
    QSizeGrip* SizeGrip() const { return m_sizeGrip; }

protected:
    // A child page lets Esc through to the dialog around it, which closes; a window closes itself.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PlaceSizeGrip();

    int m_templateId;
    int m_minTrackWidth = -1;
    int m_minTrackHeight = -1;
    bool m_sizeGripOn = false;
    QSizeGrip* m_sizeGrip = nullptr;
};
