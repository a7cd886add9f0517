/*
 * Builds the caption, size, recording and codec controls at fixed positions, then carries values
 * between them and a camera record. Load and Save mirror each other field by field, sharing two
 * helpers for list positions and one table for the recording flags, so a change to one side needs
 * the same change on the other. User edits only report through PageChanged and stay in the widgets
 * until Save reads them. The codec takes another route: the chooser stores into m_ctx.camera
 * first, and the text box is refreshed from that record, so a later Save writes the same name
 * back.
 */
#include "camerasettings/VideoTextPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "camerasettings/CodecDlg.h"
#include "core/CameraData.h"
#include "dialogkit/ControlPlates.h"
#include "platform/app/StringTable.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
// Entry i belongs to m_record[i], so the order must match recordIds and recordTexts in the
// constructor: buttons, motion, schedulers, periods. The record declares and archives these fields
// in a different order.
constexpr int32_t CCameraData::*kRecordFields[4] = {
    &CCameraData::m_bCacheForButtons, &CCameraData::m_bCacheForMotion, &CCameraData::m_bCacheForScheduler,
    &CCameraData::m_bCacheForPeriod};
// The index is the value stored in the record, so entries must not be reordered: 1 means 320 x
// 240.
const char* const kSizes[4] = {"(160 x 120)", "(320 x 240)", "(480 x 360)", "(640 x 480)"};

// A value outside the list selects nothing, and SavePosition then leaves the field alone. A stored
// 12 in a nine-item box therefore survives a load and save unless the user picks an item.
void SelectPosition(QComboBox* box, int value) {
    box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
}
// A list position is saved only when an item is selected.
void SavePosition(const QComboBox* box, int32_t& field) {
    if (box->currentIndex() >= 0) field = box->currentIndex();
}
}  // namespace

CVideoTextPage::CVideoTextPage(const CamPageContext& context, QWidget* parent)
    : CCamPage(kTemplateId, kSkinId, context, parent) {
    auto label = [this](const char* text, const QRect& rect) {
        auto* l = new QLabel(text, this);
        l->setGeometry(rect);
        return l;
    };
    auto check = [this](int id, const char* text, const QRect& rect) {
        auto* box = new QCheckBox(text, this);
        SetControlId(box, id);
        box->setGeometry(rect);
        return box;
    };
    auto combo = [this](int id, const QRect& rect) {
        auto* box = new QComboBox(this);
        SetControlId(box, id);
        box->setGeometry(rect);
        return box;
    };
    m_showMessage = check(kShowMessage, "Display Message", {15, 12, 250, 22});
    m_message = new QLineEdit(this);
    SetControlId(m_message, kMessage);
    m_message->setGeometry(15, 38, 250, 22);
    label("Message Position", {290, 12, 160, 22});
    m_messagePos = combo(kMessagePos, {290, 37, 160, 24});
    m_showDate = check(kShowDate, "Display Date", {15, 72, 120, 22});
    m_showTime = check(kShowTime, "Display Time", {140, 72, 125, 22});
    m_showName = check(kShowName, "Display Camera Name", {15, 98, 250, 22});
    label("Date Time Position", {290, 72, 160, 22});
    m_dateTimePos = combo(kDateTimePos, {290, 97, 160, 24});
    // The nine position names must have consecutive string ids, in the order of the stored values,
    // because the item index is what gets saved.
    for (int id = IDS_POSITION_FIRST; id < IDS_POSITION_FIRST + 9; ++id) {
        const QString text = QString::fromStdString(LoadStringResource(id));
        m_messagePos->addItem(text);
        m_dateTimePos->addItem(text);
    }

    // The video size list stays hidden beneath the snapshot size list, in the same rectangle. It
    // is still filled, because Load and Save pass m_nVideoSize through it.
    auto* videoSizeLabel = label("Video Size", {15, 132, 140, 22});
    m_videoSize = combo(kVideoSize, {160, 131, 130, 24});
    videoSizeLabel->hide();
    m_videoSize->hide();
    label("Snapshot Image Size", {15, 132, 140, 22});
    m_snapSize = combo(kSnapSize, {160, 131, 130, 24});
    for (const char* size : kSizes) {
        m_videoSize->addItem(size);
        m_snapSize->addItem(size);
    }

    const char* recordTexts[4] = {"Enable for video record from buttons", "Enable for video record by motion",
                                  "Enable for video record by schedulers",
                                  "Enable for video record by periods"};
    const int recordIds[4] = {kRecordButtons, kRecordMotion, kRecordSchedulers, kRecordPeriods};
    for (int i = 0; i < 4; ++i) {
        // Fills two columns of two, top to bottom: i = 3 gives x = 15 + 268 = 283 and y = 166 + 26
        // = 192.
        m_record[i] = check(recordIds[i], recordTexts[i], {15 + (i / 2) * 268, 166 + (i % 2) * 26, 262, 22});
        // Nothing on the page enables them: they show what the settings file holds.
        m_record[i]->setEnabled(false);
        connect(m_record[i], &QCheckBox::clicked, this, [this] { OnRecordBoxClicked(); });
    }
    label("Pre-Event Video Duration", {15, 224, 170, 22});
    m_preEvent = combo(kPreEvent, {190, 223, 60, 24});
    // Item 0 reads "1", so the index is one less than the seconds; Load and Save convert between
    // them.
    for (int s = 1; s <= 15; ++s) m_preEvent->addItem(QString::asprintf("%d", s));
    m_preEvent->setEnabled(false);
    label("(1-15 Seconds)", {260, 224, 120, 22});

    label("Selected Video Compression Codec", {15, 282, 300, 22});
    m_codec = new QLineEdit(this);
    SetControlId(m_codec, kCodec);
    // Typing is blocked because a name alone does not describe a codec; the record also holds its
    // handler code and class id.
    m_codec->setReadOnly(true);
    m_codec->setGeometry(15, 308, 165, 24);
    auto* select = MakeDialogButton(this, kSelectCodec, "Select", {190, 308, 76, 24});
    connect(select, &CSkinButtonBase::Command, this, [this] { OnSelectCodec(); });
    auto* font = MakeDialogButton(this, kFontSettings, "Settings...", {442, 226, 76, 24});
    font->hide();
    auto* preview = new QLineEdit(" Sample Text ", this);
    SetControlId(preview, kTextPreview);
    preview->hide();

    // These signals are clicked, textEdited and activated, which Qt does not emit for setChecked,
    // setText or setCurrentIndex. Load can therefore fill the page without reporting a change.
    for (QCheckBox* box : {m_showMessage, m_showDate, m_showTime, m_showName})
        connect(box, &QCheckBox::clicked, this, [this] { PageChanged(); });
    connect(m_message, &QLineEdit::textEdited, this, [this] { PageChanged(); });
    for (QComboBox* box : {m_messagePos, m_dateTimePos, m_videoSize, m_snapSize, m_preEvent})
        connect(box, &QComboBox::activated, this, [this] { PageChanged(); });
    UseControlPlates(this, kPlate);
}

void CVideoTextPage::Load(const CCameraData& camera) {
    m_showMessage->setChecked(camera.m_bShowMessage != 0);
    // Shown whether or not it is displayed, so saving never drops it.
    m_message->setText(QString::fromStdString(camera.m_strCaptionMessage));
    SelectPosition(m_messagePos, camera.m_nMessagePos);
    m_showDate->setChecked(camera.m_bShowDate != 0);
    m_showTime->setChecked(camera.m_bShowTime != 0);
    SelectPosition(m_dateTimePos, camera.m_nDateTimePos);
    m_showName->setChecked(camera.m_bShowName != 0);
    SelectPosition(m_videoSize, camera.m_nVideoSize);
    SelectPosition(m_snapSize, camera.m_nSnapSize);
    if (!camera.m_strCodecName.empty()) m_codec->setText(QString::fromStdString(camera.m_strCodecName));
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        m_record[i]->setChecked(camera.*kRecordFields[i] != 0);
        // Any non-zero flag counts as set here, while Save writes back exactly 1 or 0.
        any = any || camera.*kRecordFields[i] != 0;
    }
    m_preEvent->setEnabled(any);
    // A stored 10 selects index 9. Values outside 1 to 15 select nothing, and Save then keeps
    // them.
    SelectPosition(m_preEvent, camera.m_nPreEventSeconds - 1);
}

// Reads hidden and disabled controls too, so what Load put in them returns to the record.
void CVideoTextPage::Save(CCameraData& camera) const {
    camera.m_bShowMessage = m_showMessage->isChecked() ? 1 : 0;
    camera.m_strCaptionMessage = m_message->text().toStdString();
    SavePosition(m_messagePos, camera.m_nMessagePos);
    camera.m_bShowDate = m_showDate->isChecked() ? 1 : 0;
    camera.m_bShowTime = m_showTime->isChecked() ? 1 : 0;
    SavePosition(m_dateTimePos, camera.m_nDateTimePos);
    camera.m_bShowName = m_showName->isChecked() ? 1 : 0;
    SavePosition(m_videoSize, camera.m_nVideoSize);
    SavePosition(m_snapSize, camera.m_nSnapSize);
    camera.m_strCodecName = m_codec->text().toStdString();
    for (int i = 0; i < 4; ++i) camera.*kRecordFields[i] = m_record[i]->isChecked() ? 1 : 0;
    if (m_preEvent->currentIndex() >= 0) camera.m_nPreEventSeconds = m_preEvent->currentIndex() + 1;
}

void CVideoTextPage::OnRecordBoxClicked() {
    bool any = false;
    // Asks the boxes rather than the record, which does not hold the new state until Save. The
    // rule is the one Load applies: one ticked box is enough to enable the duration.
    for (QCheckBox* box : m_record) any = any || box->isChecked();
    m_preEvent->setEnabled(any);
    PageChanged();
}

void CVideoTextPage::OnSelectCodec() {
    // A chooser that is still open makes a second request do nothing. The QPointer also becomes
    // null if the dialog is destroyed in some other way, so a stale pointer cannot block
    // reopening.
    if (m_chooser || !m_ctx.camera) return;
    m_chooser = new CVCCodecDlg(this);
    if (!m_ctx.camera->m_strCodecName.empty()) m_chooser->SetCurrent(*m_ctx.camera);
    connect(m_chooser, &QDialog::finished, this, &CVideoTextPage::OnCodecChooserClosed);
    // open() returns at once, so the result is handled in OnCodecChooserClosed; the connection has
    // to be made first.
    m_chooser->open();
}

void CVideoTextPage::OnCodecChooserClosed(int result) {
    // Keeps a plain pointer for the rest of this call and clears the member, so that the chooser
    // can be opened again.
    CVCCodecDlg* chooser = m_chooser;
    m_chooser = nullptr;
    // The dialog is still emitting its finished signal, so it must not be deleted here. Deferred
    // deletion also keeps it alive for StoreChoice below.
    if (chooser) chooser->deleteLater();
    if (result != QDialog::Accepted || !chooser || !m_ctx.camera) return;
    // A choice that is not stored leaves the box, the flag and the page's changed state as they
    // were.
    if (!chooser->StoreChoice(*m_ctx.camera)) return;
    // Stays 1 after the first stored choice; nothing in this class resets it.
    m_bCodecChosen = 1;
    m_codec->setText(QString::fromStdString(m_ctx.camera->m_strCodecName));
    PageChanged();
}
