/*
 * Edits the sound type and WAV path of a camera's alert. Load fills the controls from a camera and
 * Save reads them back, while a choice, Browse or Clear also writes straight into the context's
 * camera, if there is one, and then calls PageChanged. Test plays from the path box and stores
 * nothing.
 */
#include "camerasettings/SoundAlertPage.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>

#include "core/CameraData.h"
#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinImageHandButton.h"

CSoundAlertPage::CSoundAlertPage(const CamPageContext& context, QWidget* parent)
    : CAlertPage(kTemplateId, context, parent) {
    m_alarm = new QRadioButton("Computer Alarm", this);
    SetControlId(m_alarm, kAlarm);
    m_alarm->setGeometry(49, 40, 200, 22);
    m_wav = new QRadioButton("WAV file", this);
    SetControlId(m_wav, kWav);
    m_wav->setGeometry(49, 72, 200, 22);
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is off and
    // Load and OnChoice set both buttons themselves.
    m_alarm->setAutoExclusive(false);
    m_wav->setAutoExclusive(false);
    m_path = Edit(kPath, {49, 102, 300, 24});
    // clicked fires for the user's clicks only, so the setChecked calls in Load do not report a
    // change.
    connect(m_alarm, &QRadioButton::clicked, this, [this] { OnChoice(0); });
    connect(m_wav, &QRadioButton::clicked, this, [this] { OnChoice(1); });
    ReportEdits(m_path);
    connect(Button(kBrowse, "Browse", 49, 140), &CSkinButtonBase::Command, this, [this] { OnBrowse(); });
    connect(Button(kClear, "Clear", 135, 140), &CSkinButtonBase::Command, this, [this] { OnClear(); });
    connect(Button(kTest, "Test", 221, 140), &CSkinButtonBase::Command, this, [this] { OnTest(); });
    if (m_ctx.camera && !m_ctx.camera->m_alertType.m_strWavFile.empty())
        m_path->setText(QString::fromStdString(m_ctx.camera->m_alertType.m_strWavFile));
    UseControlPlates(this, kPlate);
}

void CSoundAlertPage::Load(const CCameraData& camera) {
    // Only type 1 selects the WAV file; any other value shows as the alarm, and Save would then
    // store it as 0.
    const bool wav = camera.m_alertType.m_nSoundType == 1;
    m_wav->setChecked(wav);
    m_alarm->setChecked(!wav);
    m_path->setText(QString::fromStdString(camera.m_alertType.m_strWavFile));
}

void CSoundAlertPage::Save(CCameraData& camera) const {
    camera.m_alertType.m_nSoundType = m_alarm->isChecked() ? 0 : 1;
    camera.m_alertType.m_strWavFile = m_path->text().toStdString();
}

void CSoundAlertPage::OnChoice(int choice) {
    // Without exclusivity, a click on the checked button unchecks it; setting both here checks it
    // again.
    m_alarm->setChecked(choice != 1);
    m_wav->setChecked(choice == 1);
    if (m_ctx.camera) m_ctx.camera->m_alertType.m_nSoundType = choice;
    PageChanged();
}

void CSoundAlertPage::OnBrowse() {
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), "Execute Files (*.wav)",
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    // A cancelled file dialog returns an empty path, and the old one is kept.
    if (path.isEmpty()) return;
    m_path->setText(path);
    if (m_ctx.camera) m_ctx.camera->m_alertType.m_strWavFile = path.toStdString();
    update();
    PageChanged();
}

void CSoundAlertPage::OnClear() {
    m_path->clear();
    if (m_ctx.camera) m_ctx.camera->m_alertType.m_strWavFile.clear();
    PageChanged();
    update();
}

void CSoundAlertPage::OnTest() {
    if (m_ctx.hub.playSound) m_ctx.hub.playSound(m_path->text().toStdString());
}
