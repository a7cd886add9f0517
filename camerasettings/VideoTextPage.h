#pragma once
#include <QPointer>

#include "camerasettings/CamPage.h"
#include "camerasettings/CodecDlg.h"
class QCheckBox;
class QComboBox;
class QLineEdit;

// The "text" tab (template 567): the caption's message, date, time and name with their positions,
// the snapshot size, the codec (chosen in the codec chooser) and the pre-event recording options.
// The codec choice goes into the working copy at once; the rest when the dialog saves. UI thread.
class CVideoTextPage : public CCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 567;
    static constexpr int kSkinId = 579;
    enum ControlIdNumber {
        kShowMessage = 1595,
        kMessage = 1596,
        kMessagePos = 1591,
        kShowDate = 1597,
        kShowTime = 1598,
        kDateTimePos = 1592,
        kShowName = 1600,
        kVideoSize = 1566,
        kSnapSize = 1567,
        kCodec = 1782,
        kSelectCodec = 1594,
        kRecordButtons = 2006,
        kRecordMotion = 2007,
        kRecordSchedulers = 2008,
        kRecordPeriods = 2009,
        kPreEvent = 2010,
        kTextPreview = 1599,
        kFontSettings = 1593,
    };

    CVideoTextPage(const CamPageContext& context, QWidget* parent);

    void Load(const CCameraData& camera) override;
    void Save(CCameraData& camera) const override;

    // Opens the codec chooser over the page; it reports through its own OK or Cancel.
    void OnSelectCodec();
    CVCCodecDlg* CodecChooser() const { return m_chooser; }
    int CodecChosen() const { return m_bCodecChosen; }

private:
    void OnCodecChooserClosed(int result);
    void OnRecordBoxClicked();

    int m_bCodecChosen = 0;
    QPointer<CVCCodecDlg> m_chooser;
    QCheckBox* m_showMessage = nullptr;
    QLineEdit* m_message = nullptr;
    QComboBox* m_messagePos = nullptr;
    QCheckBox* m_showDate = nullptr;
    QCheckBox* m_showTime = nullptr;
    QComboBox* m_dateTimePos = nullptr;
    QCheckBox* m_showName = nullptr;
    QComboBox* m_videoSize = nullptr;
    QComboBox* m_snapSize = nullptr;
    QLineEdit* m_codec = nullptr;
    QCheckBox* m_record[4] = {};
    QComboBox* m_preEvent = nullptr;
};
