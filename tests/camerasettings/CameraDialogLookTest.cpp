// The wizard's steps and the camera manager as a person sees them: every text fits its control, the
// selected row reads, the skins are there. Also writes the pictures (into $KV_SCREENS_DIR, else the
// screens folder beside the build's bin folder) for a person to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <map>

#include "camerasettings/AddCamDevicePage.h"
#include "camerasettings/AddCamNamePage.h"
#include "camerasettings/AddCamPage.h"
#include "camerasettings/AddCamPreviewPage.h"
#include "camerasettings/AddCamWizard.h"
#include "camerasettings/SetDlgCamMan.h"
#include "core/SysDataStore.h"
#include "ui/UiTestApp.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/JpegPicture.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {

// A KV_SCREENS_DIR that is unset or empty gives way to the folder beside the compiled-in bin
// folder. The folder is created on the way, since saving a picture doesn't make missing folders.
QString ScreensDir() {
    QString dir = qEnvironmentVariable("KV_SCREENS_DIR");
    if (dir.isEmpty()) dir = QStringLiteral(KV_BIN_DIR "/../screens");
    QDir().mkpath(dir);
    return dir;
}

// WCAG contrast ratio of two colours.
double Contrast(QColor a, QColor b) {
    // Relative luminance: each channel is turned from its sRGB value into linear light, then
    // weighted. The weights add up to 1, so black gives 0 and white gives 1.
    auto lum = [](QColor c) {
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    double la = lum(a), lb = lum(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter and the ratio
    // is at least 1. Black and white give 1.05 / 0.05 = 21.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// The commonest colour of `area` (its background) against the colour that differs most (its text).
double TextContrast(const QImage& area) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) ++counts[area.pixel(x, y)];
    // The map is ordered by colour and the comparison below is strict, so on a tie the colour with
    // the lowest value becomes the background.
    QRgb background = 0;
    int most = -1;
    for (const auto& [rgb, n] : counts)
        if (n > most) most = n, background = rgb;
    // An area of a single colour, or an empty one, stays at 1 and so fails a readability limit
    // such as 4.5.
    double best = 1;
    for (const auto& [rgb, n] : counts) best = std::max(best, Contrast(QColor(background), QColor(rgb)));
    return best;
}

// Every visible text control of `window` is wide and tall enough for its text.
void ExpectNoClippedText(QWidget* window, const char* what) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Asks about visibility relative to the window, so controls under a hidden parent are left
        // out.
        if (!w->isVisibleTo(window)) continue;
        QString text;
        // Skin buttons match neither branch, so their text stays empty and they are skipped below.
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w);
                 button && !qobject_cast<CSkinButtonBase*>(w))
            text = button->text();
        if (text.isEmpty()) continue;
        const QSize need = w->sizeHint();
        // The width is held against the size hint, the height only against one line of the
        // control's font.
        EXPECT_LE(need.width(), w->width()) << what << ": " << text.toStdString();
        EXPECT_LE(w->fontMetrics().height(), w->height()) << what << ": " << text.toStdString();
    }
}

// GoogleTest builds a new fixture for each test, so cameras put into the store by one test are not
// there in the next.
class CameraDialogLook : public ::testing::Test {
protected:
    // Qt needs the application object before the first widget, and suite setup runs before any
    // fixture is built.
    static void SetUpTestSuite() { UiApp(); }
    void Shoot(QWidget* window, const QString& name) {
        // Pending layout and paint work is finished first, so the picture shows the state the test
        // has just set up.
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().toImage().save(ScreensDir() + "/" + name)) << name.toStdString();
    }
    CSysDataStore store{"/nonexistent/SysData.dat"};
};

TEST_F(CameraDialogLook, TheSkinsOfTheWizardItsPagesAndTheManagerArePresent) {
    for (int id : {CAddCamWizard::kSkinId, CAddCamPage::kSkinId, CSetDlgCamMan::kSkinId}) {
        CJpegPicture picture;
        EXPECT_EQ(picture.LoadFromResource(id), 1) << id;
    }
}

TEST_F(CameraDialogLook, EveryWizardStepShowsItsWholeTexts) {
    ::setenv("KELVANE_AUTO_ANSWER", "yes", 1);
    // This camera holds "Test Pattern 1", the device in entry 0 of the table below, which leaves
    // entry 1 for the new camera.
    CCameraData used;
    used.m_strName = "Hall";
    used.m_strType = "webcam";
    used.m_strDeviceName = "Test Pattern 1";
    store.m_sysData.m_cameras.push_back(used);
    CaptureDeviceTable devices{};
    devices[0] = {"Test Pattern", "Test Pattern 1", "testpattern:1"};
    devices[1] = {"Test Pattern", "Test Pattern 2", "testpattern:2"};
    CAddCamWizard wizard([](uint32_t, uint64_t, int64_t) { return kHubDone; }, store, devices, 2,
                         {[](int) { return true; }, [](int) { return 1; }, [](int) { return std::string(); }},
                         {}, nullptr);
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    QImage test(320, 240, QImage::Format_RGB32);
    {
        // The block ends the painter before the image is copied and mirrored further down.
        QPainter p(&test);
        QLinearGradient grad(0, 0, 320, 240);
        grad.setColorAt(0, QColor("#2E7D32"));
        grad.setColorAt(1, QColor("#F9A825"));
        p.fillRect(test.rect(), grad);
        // The white block in the top left corner tells the four mirrored pictures apart: it moves
        // to the bottom left, the top right and the bottom right.
        p.fillRect(0, 0, 80, 60, Qt::white);
    }
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        // A step that refused to move on is caught here on the next pass, before the wrong page is
        // checked and saved.
        ASSERT_EQ(wizard.Step(), step);
        if (step == 1) {
            auto* combo = FindControl<QComboBox>(&wizard, CAddCamDevicePage::kDeviceCombo);
            combo->setCurrentIndex(1);
            // Setting the index from code doesn't emit activated, so the signal a person's choice
            // would send is emitted by hand.
            emit combo->activated(1);
        }
        if (step == 2) {
            const QImage t = test;
            wizard.PreviewPage()->ShowPictures(
                {t, t.mirrored(false, true), t.mirrored(true, false), t.mirrored(true, true)});
        }
        const std::string what = "step " + std::to_string(step);
        ExpectNoClippedText(&wizard, what.c_str());
        Shoot(&wizard, QString("dialog-add-camera-step%1.png").arg(step));
        // Next is pressed four times only, so the wizard is still open on step 5 when its picture
        // is taken.
        if (step < 5)
            QTest::mouseClick(FindControl<CSkinButtonBase>(&wizard, CAddCamWizard::kNext), Qt::LeftButton);
    }
    ::unsetenv("KELVANE_AUTO_ANSWER");
}

TEST_F(CameraDialogLook, TheManagersTextsFitAndItsSelectedRowReads) {
    // Three rows give the selected middle one a neighbour on both sides.
    for (int i = 1; i <= 3; ++i) {
        CCameraData cam;
        cam.m_strName = "Camera " + std::to_string(i);
        cam.m_strType = "webcam";
        cam.m_strDeviceDesc = "Test Pattern";
        cam.m_strAddedTime = "2026-12-12 15:20";
        store.m_sysData.m_cameras.push_back(cam);
    }
    CSetDlgCamMan dlg([](uint32_t, uint64_t, int64_t) { return kHubDone; }, store,
                      [] { return std::array<int, CSetDlgCamMan::kSlots>{}; }, nullptr);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTreeWidget* list = dlg.List();
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    QApplication::processEvents();
    ExpectNoClippedText(&dlg, "manager");
    // Every header fits its column.
    for (int c = 0; c < list->columnCount(); ++c) {
        const QString header = list->headerItem()->text(c);
        // The 8 pixels leave room for the margins around the header text.
        EXPECT_LE(list->header()->fontMetrics().horizontalAdvance(header) + 8, list->columnWidth(c))
            << header.toStdString();
    }
    // A selected row can be painted differently once the list loses the focus, so both states have
    // to be readable.
    for (bool focused : {true, false}) {
        SCOPED_TRACE(focused);
        if (focused)
            list->setFocus();
        else
            dlg.setFocus();
        QApplication::processEvents();
        // Two pixels are cut off at the top and bottom, because TextContrast takes the strongest
        // contrast it finds and a border line could pass for text.
        const QRect row = list->visualItemRect(list->topLevelItem(1)).adjusted(0, 2, 0, -2);
        const QImage image = list->viewport()->grab(row).toImage();
        // 4.5 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(TextContrast(image), 4.5);
    }
    Shoot(&dlg, "dialog-camera-manager.png");
}

}  // namespace
