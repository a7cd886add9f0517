/*
 * Supplies what alert pages share: placed controls owned by the page, change reports to the
 * dialog, lookups between combo boxes and stored numbers, and the run of a hub test. A test first
 * needs a slot for the page's camera index, then hands the hub a callback that turns the button
 * back on and shows the result. Change reports hang on signals that user input raises, so filling
 * a control from code reports nothing.
 */
#include "camerasettings/AlertPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/SysDataStore.h"
#include "dialogkit/AppSettingsText.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

CAlertPage::CAlertPage(int templateId, const CamPageContext& context, QWidget* parent)
    : CCamPage(templateId, kSkinId, context, parent) {}

QLabel* CAlertPage::Label(const QString& text, const QRect& rect) {
    auto* label = new QLabel(text, this);
    label->setGeometry(rect);
    return label;
}

QLineEdit* CAlertPage::Edit(int id, const QRect& rect) {
    auto* edit = new QLineEdit(this);
    SetControlId(edit, id);
    edit->setGeometry(rect);
    return edit;
}

QComboBox* CAlertPage::Combo(int id, const QRect& rect, const QStringList& items) {
    auto* box = new QComboBox(this);
    SetControlId(box, id);
    box->setGeometry(rect);
    box->addItems(items);
    return box;
}

CSkinImageHandButton* CAlertPage::Button(int id, const QString& text, int x, int y) {
    return MakeDialogButton(this, id, text, {x, y, 76, 24});
}

void CAlertPage::ReportEdits(QLineEdit* edit) {
    connect(edit, &QLineEdit::textEdited, this, [this] { PageChanged(); });
}

void CAlertPage::ReportEdits(QComboBox* box) {
    connect(box, &QComboBox::activated, this, [this] { PageChanged(); });
}

int CAlertPage::TestSlot() {
    const int slot = m_ctx.hub.slotOfCamera ? m_ctx.hub.slotOfCamera(m_ctx.cameraIndex) : -1;
    if (slot < 0) ShowResult(kNotShown);
    return slot;
}

std::string CAlertPage::SnapshotFolder() const {
    return m_ctx.store ? m_ctx.store->m_sysData.m_general.m_strSnapshotFolder : std::string();
}

void CAlertPage::ShowResult(const std::string& text) {
    if (!text.empty()) MessageBox(kSettingsBoxTitle, text);
}

// findText gives -1 for a number not in the box, which clears the selection: 15 in a box of 10 to
// 60 by tens leaves nothing chosen, and SaveNumber then leaves the field at 15.
void CAlertPage::SelectNumber(QComboBox* box, int value) {
    box->setCurrentIndex(box->findText(QString::number(value)));
}

void CAlertPage::SaveNumber(const QComboBox* box, int32_t& field) {
    if (box->currentIndex() < 0) return;
    if (const auto n = ReadInt32(box->currentText())) field = *n;
}

// The stored number is the entry's position; one outside the box, such as 2 in a box of two,
// clears the selection, and SavePosition then leaves the field alone.
void CAlertPage::SelectPosition(QComboBox* box, int value) {
    box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
}

void CAlertPage::SavePosition(const QComboBox* box, int32_t& field) {
    if (box->currentIndex() >= 0) field = box->currentIndex();
}

void CAlertPage::RunTest(CSkinImageHandButton* button, const HubTest& test, const CAlertType& alert) {
    const int slot = TestSlot();
    if (slot < 0 || !test) return;
    button->setEnabled(false);
    // The callback may outlive the page, so it holds a QPointer, which turns null when the button
    // is destroyed, and captures no `this`; ShowResult can be called there because it is static.
    QPointer<CSkinImageHandButton> back(button);
    test(alert, slot, SnapshotFolder(), [back](int, const std::string& text) {
        if (!back) return;  // the page is gone
        back->setEnabled(true);
        ShowResult(text);
    });
}

void CAlertPage::MediaChoice::ShowLength(bool video) const {
    for (QWidget* w :
         {static_cast<QWidget*>(length), static_cast<QWidget*>(duration), static_cast<QWidget*>(second)})
        w->setVisible(video);
}

CAlertPage::MediaChoice CAlertPage::MakeMediaChoice(int kindId, int lengthId, int durationId, int secondId,
                                                    int x, int y) {
    MediaChoice c;
    c.kind = Combo(kindId, {x, y, 80, 24}, {"Image", "Video"});
    c.duration = Label("Duration", {x + 88, y, 60, 22});
    SetControlId(c.duration, durationId);
    c.length = Combo(lengthId, {x + 150, y, 54, 24}, {"10", "20", "30", "40", "50", "60"});
    c.second = Label("Second", {x + 208, y, 50, 22});
    SetControlId(c.second, secondId);
    ReportEdits(c.length);
    // Connected after the other controls are made: the lambda copies `c`, so pointers set later
    // would be null in its copy.
    connect(c.kind, &QComboBox::activated, this, [this, c](int index) {
        c.ShowLength(index == 1);
        if (index == 1) SelectNumber(c.length, 10);
        PageChanged();
    });
    c.ShowLength(false);
    return c;
}
