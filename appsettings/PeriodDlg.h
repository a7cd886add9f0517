#pragma once
#include <QDialog>
#include <string>

class QComboBox;
class QTimeEdit;

// What the add and edit period dialogs share: a weekday and a start and stop time of the day,
// carried in and out as the weekday index (0 = Sunday) and "HH:MM" texts. OK refuses a start that
// is not before the stop and a missing weekday, and keeps the dialog open. UI thread.
class CPeriodDlg : public QDialog {
    Q_OBJECT
public:
    struct Layout {
        const char* title;
        int day, start, stop;  // control ids
        const char* dayCaption;
        const char* startCaption;
        const char* stopCaption;
    };

    int m_nDay = -1;
    std::string m_strStart;
    std::string m_strStop;

    QComboBox* Day() const { return m_day; }
    QTimeEdit* Start() const { return m_start; }
    QTimeEdit* Stop() const { return m_stop; }
    void accept() override;

protected:
    CPeriodDlg(const Layout& layout, QWidget* parent);

private:
    QComboBox* m_day = nullptr;
    QTimeEdit* m_start = nullptr;
    QTimeEdit* m_stop = nullptr;
};
