/*
 * Builds the motion settings tab and runs its preview. Load fills the boxes from a camera and Save
 * writes them back, while the preview works on its own copies of sensitivity, interval and view
 * type, which ReadReference takes from PreviewCamera(). StartPreview clears the comparison state
 * and starts the timer; each tick goes through PreviewStep to PreviewFrame, which compares the
 * frame with m_previous and ends in ShowPicture. An IP camera also gets a still picture from a
 * worker thread, queued to ShowPicture. When the dialog changes camera, TakeOverCamera must run
 * after the new camera and index are set and before the next StartPreview.
 */
#include "camerasettings/MotionPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "core/CameraData.h"
#include "dialogkit/AppSettingsText.h"
#include "engine/ipcamera/IpCameraPreviewThread.h"
#include "engine/motion/ImageOps.h"
#include "ui/toolkit/ControlId.h"

namespace {
// One index means the same delay here, in kDelayIds and in kDelayLabels: index 3 is m_nRunDelay,
// kRunDelay and "EXE". Reordering one table alone would show and store a delay under another one's
// label.
constexpr int32_t CCameraData::*kDelayFields[7] = {
    &CCameraData::m_nVideoDelay, &CCameraData::m_nSnapDelay,  &CCameraData::m_nSoundDelay,
    &CCameraData::m_nRunDelay,   &CCameraData::m_nEmailDelay, &CCameraData::m_nFtpDelay,
    &CCameraData::m_nUrlDelay,
};
constexpr int kDelayIds[7] = {CMotionPage::kVideoDelay, CMotionPage::kSnapDelay,  CMotionPage::kSoundDelay,
                              CMotionPage::kRunDelay,   CMotionPage::kEmailDelay, CMotionPage::kFtpDelay,
                              CMotionPage::kUrlDelay};
const char* const kDelayLabels[7] = {"Video", "Snap", "Sound", "EXE", "Email", "FTP", "URL"};

// The view points into the image's own memory, so the image must outlive it. The row length is
// passed apart from the width because QImage pads rows to four bytes: a gray plane 101 pixels wide
// has rows of 104 bytes.
GrayView GrayPlaneView(QImage& plane) {
    return {plane.bits(), plane.width(), plane.height(), static_cast<int>(plane.bytesPerLine())};
}
// The reference is not const on purpose: bits() then detaches an image that shares its pixels, so
// painting marks into `shown` leaves `current` as it was.
BgrView PictureView(QImage& picture) {
    return {picture.bits(), picture.width(), picture.height(), static_cast<int>(picture.bytesPerLine())};
}
}  // namespace

CMotionPage::CMotionPage(const CamPageContext& context, QWidget* parent)
    : CCamPage(kTemplateId, kSkinId, context, parent) {
    auto label = [this](const char* text, const QRect& rect) {
        auto* l = new QLabel(text, this);
        l->setGeometry(rect);
        return l;
    };
    label("Motion Ratio:", {15, 15, 120, 22});
    m_ratio = new QLineEdit(this);
    SetControlId(m_ratio, kRatio);
    m_ratio->setReadOnly(true);
    m_ratio->setGeometry(140, 15, 90, 22);
    label("Motion Sensitivity:", {15, 45, 120, 22});
    m_sensitivity = new QComboBox(this);
    SetControlId(m_sensitivity, kSensitivity);
    m_sensitivity->setEditable(true);
    m_sensitivity->setInsertPolicy(QComboBox::NoInsert);
    // Row i - 1 reads "i%", and the row index is what is stored: a stored 15 shows as "16%".
    // PreviewFrame adds the 1 again when it compares.
    for (int i = 1; i <= 50; ++i) m_sensitivity->addItem(QString::number(i) + "%");
    m_sensitivity->setGeometry(140, 45, 90, 24);

    auto* group = new QGroupBox("Detection Delay(Seconds)", this);
    group->setGeometry(15, 80, 215, 212);
    const QStringList delays = {"1",  "2",  "3",  "4",  "5",   "6",   "7",   "8",   "9",   "10",  "20",
                                "30", "40", "50", "60", "120", "180", "240", "300", "600", "900", "1200"};
    for (int i = 0; i < 7; ++i) {
        label(kDelayLabels[i], {30, 104 + i * 26, 60, 22});
        auto* box = new QComboBox(this);
        SetControlId(box, kDelayIds[i]);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(delays);
        box->setGeometry(100, 103 + i * 26, 110, 24);
        // Every edit is reported, the delays' too.
        connect(box, &QComboBox::currentTextChanged, this, [this] { PageChanged(); });
        m_delays[i] = box;
    }
    label("Different alert, different delay", {15, 298, 520, 20});
    auto* note2 = label(
        "Note:The motion detection delay for video alert should be longer than the video clip duration of "
        "video alert.",
        {15, 318, 520, 30});
    note2->setWordWrap(true);

    m_preview = new QLabel(this);
    SetControlId(m_preview, kPreview);
    m_preview->setGeometry(245, 15, 290, 218);
    m_preview->setScaledContents(true);
    m_preview->setStyleSheet("background: black;");

    // Hidden, yet still in use: Load puts the stored interval into it and Save reads it back from
    // there.
    m_interval = new QComboBox(this);
    SetControlId(m_interval, kInterval);
    m_interval->setEditable(true);
    m_interval->addItems({"100", "500", "1000", "2000", "5000", "10000"});
    m_interval->hide();
    auto* unused = new QComboBox(this);
    SetControlId(unused, 1561);
    unused->hide();
    auto* mask = new QPushButton("Define Motion Area - Set Mask", this);
    SetControlId(mask, 1452);
    mask->hide();

    // `activated` comes from the user's choice and not from setCurrentIndex, so Load does not
    // report a change here. The new threshold counts from the next comparison, without a restart.
    connect(m_sensitivity, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) m_nSensitivity = index;
        PageChanged();
    });
    connect(m_interval, &QComboBox::activated, this, [this] {
        PageChanged();
        // Asked before StopPreview, which ends the timer. The timer takes its interval when it
        // starts, so a running preview is restarted; text that gives no positive number keeps the
        // old interval.
        const bool running = m_timer.isActive();
        StopPreview();
        if (auto ms = ReadInt32(m_interval->currentText()); ms && *ms > 0) m_nInterval = *ms;
        if (running) StartPreview();
    });
    connect(&m_timer, &QTimer::timeout, this, [this] { PreviewStep(); });
    // The page's statics stand on its skin itself, black on its light body.
    for (QLabel* text : findChildren<QLabel*>()) {
        if (text == m_preview) continue;
        text->setAutoFillBackground(false);
        QPalette p = text->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        text->setPalette(p);
    }
    QPalette title = group->palette();
    title.setColor(QPalette::WindowText, Qt::black);
    group->setPalette(title);
    ReadReference();
}

CMotionPage::~CMotionPage() = default;

// Without a camera the present values stay. An interval of zero or less becomes 100 ms, as a
// QTimer at 0 would fire whenever the event loop is idle.
void CMotionPage::ReadReference() {
    const CCameraData* cam = PreviewCamera();
    if (!cam) return;
    m_nSensitivity = cam->m_nSensitivity;
    m_nInterval = cam->m_nDetectInterval > 0 ? cam->m_nDetectInterval : 100;
    m_nViewType = cam->m_nViewType;
}

// A sensitivity outside 0 to 49 selects no row. Save skips the field while no row is selected, so
// such a value survives a load and save unchanged.
void CMotionPage::Load(const CCameraData& camera) {
    m_sensitivity->setCurrentIndex(
        camera.m_nSensitivity >= 0 && camera.m_nSensitivity < 50 ? camera.m_nSensitivity : -1);
    m_interval->setEditText(QString::number(camera.m_nDetectInterval));
    for (int i = 0; i < 7; ++i) {
        // Filling the box would otherwise emit currentTextChanged and report a change the user did
        // not make.
        const QSignalBlocker quiet(m_delays[i]);
        m_delays[i]->setEditText(QString::number(camera.*kDelayFields[i]));
    }
}

// A box whose text gives no number leaves its field in `camera` as it was.
void CMotionPage::Save(CCameraData& camera) const {
    if (m_sensitivity->currentIndex() >= 0) camera.m_nSensitivity = m_sensitivity->currentIndex();
    if (auto ms = ReadInt32(m_interval->currentText())) camera.m_nDetectInterval = *ms;
    for (int i = 0; i < 7; ++i)
        if (auto seconds = ReadInt32(m_delays[i]->currentText())) camera.*kDelayFields[i] = *seconds;
}

// The cleared state makes the first frame its own reference instead of comparing it with one from
// before the pause. The timer runs for a webcam and for a listed IP camera; another IP camera gets
// its still picture alone.
void CMotionPage::StartPreview() {
    m_nDetect = 0;
    m_previous = QImage();
    if (m_ctx.camera && m_ctx.camera->m_strType != "webcam") {
        StartIpPreview();
        // A listed IP camera goes on with the engine's pictures of it.
        if (!ShowsListedIpCamera()) return;
    }
    m_timer.start(m_nInterval);
}

// Asked again on each tick, so a camera that becomes unavailable is no longer fetched: PreviewStep
// goes on to its webcam check and returns, with the timer still running.
bool CMotionPage::ShowsListedIpCamera() const {
    const CCameraData* listed = PreviewCamera();
    return m_ctx.wizard == 0 && listed && listed->m_strType == "ipcamera" &&
           listed->m_strStatus == "Available" && listed->m_bEnabled != 0;
}

void CMotionPage::PreviewStep() {
    const CCameraData* cam = PreviewCamera();
    if (!m_ctx.camera || !cam) return;
    if (ShowsListedIpCamera()) {
        // Never waits on the network: the engine answers with the newest picture it has fetched.
        Frame frame(m_preview->width(), m_preview->height());  // scaled off this thread
        // A negative index asks for picture 0. With an answer other than 1 the last picture stays
        // on show.
        if (m_ctx.hub.fetchIpImage && m_ctx.hub.fetchIpImage(std::max(m_ctx.cameraIndex, 0), frame) == 1)
            PreviewFrame(frame);
        return;
    }
    // Both records must be webcams, so a type changed in just one of them does not show the
    // other's device.
    if (m_ctx.camera->m_strType != "webcam" || cam->m_strType != "webcam") return;
    if (cam->m_nDeviceIndex == -1 || !m_ctx.hub.deviceFrame) return;
    PreviewFrame(m_ctx.hub.deviceFrame(cam->m_nDeviceIndex));
}

// Ends the timer alone: the last picture stays, and m_ipPreview is kept until TakeOverCamera or
// the next still picture replaces it.
void CMotionPage::StopPreview() {
    m_timer.stop();
    m_nDetect = 0;
}

// m_previous must go too: frames of two cameras may have the same size and would then be compared
// with each other. ReadReference needs the new camera to be in place already.
void CMotionPage::TakeOverCamera() {
    m_ipPreview.reset();
    m_previous = QImage();
    m_picture = QImage();
    m_preview->clear();
    ReadReference();
}

// One still picture of an enabled, available IP camera; its thread hands it to this page's thread.
void CMotionPage::StartIpPreview() {
    // The name and URL come from the page's camera, but the status and enabled flag that allow the
    // fetch come from the listed one.
    const CCameraData* cam = m_ctx.camera;
    const CCameraData* listed = PreviewCamera();
    if (!cam || !listed || listed->m_strStatus != "Available" || listed->m_bEnabled == 0) return;
    CIpPreviewJob job;
    job.entry = cam->m_strName + "|" + cam->m_strUrl;
    job.width = m_preview->width();
    job.height = m_preview->height();
    job.draw = [this](const Frame& picture) {
        QImage shown = TurnedPicture(picture, 0);
        // Widgets and pixmaps belong to the UI thread, hence the queued call. With `this` as its
        // context, Qt drops the call if the page is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, shown] { ShowPicture(shown); }, Qt::QueuedConnection);
    };
    // The new thread object is built before the assignment destroys the old one, so for a moment
    // both exist.
    m_ipPreview = std::make_unique<IpCameraPreviewThread>(std::move(job));
}

// m_nDetect alternates between 0 and 1, so comparisons are made in pairs: frame 2 with 1, then 4
// with 3. m_previous is renewed on each call, so the two are always neighbours.
void CMotionPage::PreviewFrame(const Frame& frame) {
    QImage current = TurnedPicture(frame, m_nViewType);
    if (current.isNull()) return;
    // The planes compared below must have equal sizes. A first frame, or one turned or scaled
    // differently, becomes the reference and passes without a comparison.
    if (m_previous.size() != current.size()) {
        m_previous = current;
        m_nDetect = 0;
    }
    QImage shown = current;
    if (m_nDetect == 0) {
        m_nDetect = 1;
    } else {
        m_nDetect = 0;
        const int w = current.width(), h = current.height();
        QImage a(w, h, QImage::Format_Grayscale8), b(w, h, QImage::Format_Grayscale8);
        RgbToGray(GrayPlaneView(a), PictureView(current));
        RgbToGray(GrayPlaneView(b), PictureView(m_previous));
        // The destination comes first in these calls: `a` receives the difference, `b` its
        // thresholded mask and `a` again the eroded mask, which is then counted. Two planes are
        // enough because they swap roles.
        AbsDiffImage(GrayPlaneView(a), GrayPlaneView(b));
        ThresholdImage(GrayPlaneView(b), GrayPlaneView(a), 15);
        ErodeImage(GrayPlaneView(a), GrayPlaneView(b));
        const int64_t count = CountMotionPixels(GrayPlaneView(a));
        if (count > 0) {
            // The share in percent: 1536 moving pixels of 320 x 240 = 76800 give 2.000%. When
            // nothing moves this block is skipped and the last ratio stays in the box.
            const float ratio = static_cast<float>(count) * 100.0f / static_cast<float>(w * h);
            m_ratio->setText(QString::asprintf("%.3f", ratio) + "%");
            // The 1 turns the row index back into its percentage: at index 15 the alarm needs more
            // than 16%, and exactly 16% is silent.
            if (static_cast<float>(m_nSensitivity + 1) < ratio && m_ctx.hub.alarm) m_ctx.hub.alarm();
            QImage red(w, h, QImage::Format_Grayscale8);
            // Channel 2 of a BGR picture is red. Taking the larger of red and mask raises red at
            // the marked pixels and keeps it elsewhere; blue and green are not touched.
            ExtractChannel(GrayPlaneView(red), PictureView(shown), 2);
            MaxMergeImage(GrayPlaneView(red), GrayPlaneView(red), GrayPlaneView(a));
            InsertChannel(PictureView(shown), GrayPlaneView(red), 2);
        }
    }
    // The next comparison is against this frame as the camera gave it, not its red marks.
    m_previous = current;
    ShowPicture(shown);
}

void CMotionPage::ShowPicture(const QImage& picture) {
    m_picture = picture;
    m_preview->setPixmap(QPixmap::fromImage(picture));
}
