/*
 * Fills a store with cameras, opens the settings dialog on a chosen tab and supplies the clicks,
 * typing and checks that the alert tab tests share. The dialog reaches its surroundings through
 * callbacks, several of which log a line in calls and answer from plain members. The order is
 * AddCameras, then changes to the records through Cam, then Open. A test may change shownCamera
 * and result even after Open, as the callbacks read them when called.
 */
#pragma once
// The camera settings dialog over a store of local cameras, with a hub that records what the pages ask
// of it; the checks that shown texts fit, and where pictures of the dialog go.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "camerasettings/SetDlgCamEdit.h"
#include "core/AlertType.h"
#include "tests/dialogkit/SettingsTestKit.h"
#include "tests/kit/TestPatternCamera.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

class AlertTabs : public SettingsTest {
public:
    // Camera i is built from number i + 1, so Cam(0) is cam1, and its device goes to table index
    // i. A second call would fill the table from 0 again while the cameras are appended.
    void AddCameras(int n) {
        for (int i = 0; i < n; ++i) {
            const CCameraData cam = TestPatternCamera(i + 1);
            devices[static_cast<size_t>(i)].displayName = cam.m_strDeviceName;
            devices[static_cast<size_t>(i)].path = cam.m_strDevicePath;
            store->m_sysData.m_cameras.push_back(cam);
        }
    }
    // The reference points into the vector and may be invalid once a camera is added.
    CCameraData& Cam(int i) { return store->m_sysData.m_cameras[static_cast<size_t>(i)]; }

    CSetDlgCamEdit* Open(int index, const std::string& tab) {
        CamHubAccess access;
        access.send = [](uint32_t, uint64_t, int64_t) { return int64_t{0}; };
        access.deviceFrame = [](int) { return Frame(64, 48); };
        access.alarm = [] {};
        // Just one camera is on view, in slot 0. Other indexes give -1, so shownCamera = 1 makes
        // camera 0 one that is not shown.
        access.slotOfCamera = [this](int camera) { return camera == shownCamera ? 0 : -1; };
        access.playSound = [this](const std::string& file) {
            calls.push_back("sound " + file);
            return 1;
        };
        access.takeSnapshot = [this](int slot, const std::string& folder) {
            calls.push_back("snap " + std::to_string(slot) + " " + folder);
            return result;
        };
        access.openUrl = [this](const std::string& url) {
            calls.push_back("url " + url);
            return result;
        };
        access.runProgram = [this](const std::string& program, const std::string& parameters) {
            calls.push_back("run " + program + " " + parameters);
            return result;
        };
        access.testEmail = [this](const CAlertType& a, int slot, const std::string&,
                                  CamHubAccess::TestDone done) {
            calls.push_back("mail " + a.m_strSmtpServer + " " + std::to_string(slot) + " auth " +
                            std::to_string(a.m_nAuthType));
            // Answers before returning, and reports success whatever result holds.
            done(1, "Send the email successfully.");
        };
        access.testFtp = [this](const CAlertType& a, int slot, const std::string&,
                                CamHubAccess::TestDone done) {
            calls.push_back("ftp " + a.m_strFtpServer + " " + std::to_string(slot));
            done(1, "FTP Upload successfully.");
        };
        // Replacing dlg destroys the previous dialog, so page pointers taken before another Open
        // must not be used after it.
        dlg = std::make_unique<CSetDlgCamEdit>(*store, access);
        // The setup goes in before OnInitDialog. The dialog is shown with open() and not exec(),
        // so control returns to the test while it is up.
        dlg->SetCameraIndex(index);
        dlg->SetWorkingCopy(Cam(index));
        dlg->SetTabKey(tab);
        dlg->SetDevices(&devices, static_cast<int>(store->m_sysData.m_cameras.size()));
        dlg->OnInitDialog();
        dlg->open();
        QApplication::processEvents();
        return dlg.get();
    }
    void Press(QWidget* in, int id) {
        auto* button = FindControl<CSkinButtonBase>(in, id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    void Type(QWidget* in, int id, const QString& text) {
        auto* edit = FindControl<QLineEdit>(in, id);
        ASSERT_NE(edit, nullptr) << id;
        // Clearing first makes the typed keys the whole text; typing an empty string therefore
        // leaves an empty box.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    bool ApplyEnabled() { return FindControl<QWidget>(dlg.get(), CSetDlgCamEdit::kApply)->isEnabled(); }

    // Every shown text of the dialog fits its control; a picture of it goes to the screens folder.
    void CheckTextsAndPicture(const QString& name) {
        // Hidden widgets are skipped, so a page is covered only while it is shown. Wrapped labels
        // are measured by height, single-line ones by text width less the margin on both sides: a
        // 100 pixel label with margin 2 has room for 96.
        for (QWidget* w : dlg->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (label->wordWrap()) {
                    EXPECT_LE(label->heightForWidth(label->width()), label->height())
                        << label->text().toStdString();
                } else if (!label->text().isEmpty()) {
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                              w->width() - 2 * label->margin())
                        << label->text().toStdString();
                }
            } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
                       qobject_cast<QGroupBox*>(w)) {
                EXPECT_LE(w->sizeHint().width(), w->width()) << w->property("text").toString().toStdString();
            }
        }
        QString screens = qEnvironmentVariable("KV_SCREENS_DIR");
        if (screens.isEmpty()) screens = QStringLiteral(KV_BIN_DIR "/../screens");
        QDir().mkpath(screens);
        EXPECT_TRUE(dlg->grab().toImage().save(QDir(screens).absolutePath() + "/" + name));
    }

    CaptureDeviceTable devices{};
    int shownCamera = 0;
    // Answer of the snapshot, URL and program callbacks: 1 for success, 0 for failure.
    int result = 1;
    std::vector<std::string> calls;
    std::unique_ptr<CSetDlgCamEdit> dlg;
};
