#pragma once
#include "camerasettings/CamPage.h"

class CSkinToggleButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

// The "alertperiod" tab (template 393): when one camera's alerts fire: on motion (with the actions
// motion fires), by the event scheduler, and by a period rule (with its own actions); at any time or
// only in the hours checked in a weekly grid. The two mode radios and the scheduler box write the
// working copy at once; the rest waits for the dialog's save. UI thread.
class CAlertFirePage : public CCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 393;
    static constexpr int kSkinId = 576;
    enum ControlIdNumber {
        kMotionOn = 1607,
        kPeriodOn = 1281,
        kKind = 1610,
        kDay = 1611,
        kHour = 1604,
        kMinute = 1605,
        kEvery = 1606,
        kSchedulerOn = 1280,
        kAnyTime = 1278,
        kCheckedHours = 1279,
        kDayLabel = 1749,
        kHourLabel = 1750,
        kMinuteLabel = 1751,
        kEveryLabel = 1752,
        kNoGrid = 1764,
    };
    static constexpr int kActions = 8;
    // Sound, video, snapshot, e-mail, program, URL, client, FTP.
    static const int kMotionActionIds[kActions];
    static const int kPeriodActionIds[kActions];
    static constexpr int kGridCells = 168;
    // The hour boxes' ids in grid order (day x 24 + hour, day 0 = Sunday).
    static int HourBoxId(int cell);

    CAlertFirePage(const CamPageContext& context, QWidget* parent);

    void Load(const CCameraData& camera) override;
    void Save(CCameraData& camera) const override;

    void OnPeriodChanged();

private:
    void OnMotionBox();
    void OnPeriodBox();
    void SetAnyTimeMode();
    void SetCheckedHoursMode();
    void EnablePeriodControls(bool on);
    // For a stored "Every" no item stands for: the first item is shown and the value is saved as
    // it was until the person chooses one; a blank box would read as a setting that is missing.
    void ShowEveryStandIn();
    void Changed() { PageChanged(); }

    QCheckBox* m_motionOn = nullptr;
    QCheckBox* m_periodOn = nullptr;
    QCheckBox* m_schedulerOn = nullptr;
    QCheckBox* m_motion[kActions] = {};
    QCheckBox* m_period[kActions] = {};
    QComboBox* m_kind = nullptr;
    QComboBox* m_day = nullptr;
    QComboBox* m_hour = nullptr;
    QComboBox* m_minute = nullptr;
    QComboBox* m_every = nullptr;
    QLabel* m_dayLabel = nullptr;
    QLabel* m_hourLabel = nullptr;
    QLabel* m_minuteLabel = nullptr;
    QLabel* m_everyLabel = nullptr;
    QRadioButton* m_anyTime = nullptr;
    QRadioButton* m_checkedHours = nullptr;
    QWidget* m_noGrid = nullptr;
    QWidget* m_grid = nullptr;  // the hour boxes with the day names and hour numbers
    CSkinToggleButton* m_cells[kGridCells] = {};
    bool m_everyStandIn = false;  // "Every" shows the first item in place of the stored value
};
