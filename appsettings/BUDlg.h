#pragma once
#include <QDialog>

#include "ui/toolkit/JpegPicture.h"

class CBackupSetData;
class CSysDataStore;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "Backup Setting" (template 845): the backup job's record. OK takes the controls into a copy,
// refuses an empty destination folder, then stores the copy and writes SysData.dat; Cancel and a
// refused OK leave the record as it was. UI thread.
class CBUDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 845;
    static constexpr int kSkinId = 1074;
    enum ControlIdNumber {
        kEnable = 1989,
        kDestination = 1990,
        kBrowse = 1991,
        kClear = 1992,
        kHourly = 1993,
        kDaily = 1994,
        kWeekly = 1995,
        kAtExit = 1996,
        kHourlyMinute = 1110,
        kDailyHour = 1997,
        kDailyMinute = 1998,
        kWeekDay = 1999,
        kWeeklyHour = 1105,
        kWeeklyMinute = 1106,
        kSnapshots = 2000,
        kVideos = 2001,
        kLogs = 2002,
        kDataFile = 2003,
        kSnapCopy = 2004,
        kSnapMove = 2005,
        kVideoCopy = 1112,
        kVideoMove = 1113,
        kLogCopy = 1114,
        kDataCopy = 1116,
        kOk = 1,
        kCancel = 2,
    };

    explicit CBUDlg(CSysDataStore& store, QWidget* parent = nullptr);

    void OnOK();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCheckBox* AddCheck(int id, const char* text, QRect rect);
    QAbstractButton* AddRadio(QButtonGroup* group, int id, const char* text, QRect rect);
    QComboBox* AddCombo(int id, const QStringList& items, QRect rect);
    void LoadSettings();
    void SaveSettings(CBackupSetData& backup);
    void EnableAll();
    void DisableAll();
    void ApplyScheduleRule();
    void FollowKindChecks();
    void OnBrowse();

    CSysDataStore& m_store;
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_dest = nullptr;
    QButtonGroup* m_kind = nullptr;
    QButtonGroup* m_snapMode = nullptr;
    QButtonGroup* m_videoMode = nullptr;
    CJpegPicture m_skin;
};
