#pragma once
#include <QDialog>
#include <string>

class QComboBox;
class QDateEdit;
class QTimeEdit;

// The dialog of one scheduled event: a date, a minute and an action, chosen from the list the
// scheduler-alerts flag offers or typed. OK refuses an action holding "|", which separates an entry's
// parts. The opener sets the texts, opens it and reads the texts back after OK. UI thread.
class CEventSchDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAction = 1101;
    static constexpr const char* kBarRefused = "The action cannot contain the character \"|\".";

    void SetTexts(const std::string& date, const std::string& time, const std::string& action);
    void SetSchedulerAlerts(int on) { m_bSchedulerAlerts = on; }
    // Fills the controls; the pickers show the set texts, or now.
    void OnInitDialog();
    void OnOK();

    const std::string& Date() const { return m_strDate; }
    const std::string& Time() const { return m_strTime; }
    const std::string& Action() const { return m_strAction; }

    // The actions offered, with the scheduler's alerts or without them.
    static QStringList Actions(int schedulerAlerts);

protected:
    CEventSchDlg(int templateId, const char* title, int dateId, int timeId, const char* timeLabel,
                 QWidget* parent);

private:
    std::string m_strDate, m_strTime, m_strAction;
    int m_bSchedulerAlerts = 0;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QComboBox* m_action = nullptr;
};
