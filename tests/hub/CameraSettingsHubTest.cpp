/*
 * Runs the camera settings dialog inside a live hub and checks what its edits do to the picture,
 * the settings file, the recordings and the cache. A test usually configures its cameras, starts
 * the hub, opens the dialog through a menu entry, a hub message or the manager's Edit button, and
 * then works the controls with simulated clicks and keys. What happens later, such as a preview
 * picture arriving or the dialog going away, is awaited before it is checked. Message boxes are
 * caught in a list shared by the fixture, so a test can also show that no box appeared.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "camerasettings/AlertTypePage.h"
#include "camerasettings/CamBasicPage.h"
#include "camerasettings/CodecDlg.h"
#include "camerasettings/MotionPage.h"
#include "camerasettings/SetDlgCamEdit.h"
#include "camerasettings/SetDlgCamMan.h"
#include "camerasettings/SoundAlertPage.h"
#include "camerasettings/VideoTextPage.h"
#include "engine/snapshot/Caption.h"
#include "peers/FfProbe.h"
#include "platform/app/MessageBox.h"
#include "tests/engine/ipcamera/TinyCamera.h"
#include "tests/kit/MessageBoxes.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"
#include "ui/toolkit/SkinMenu.h"
#include "ui/views/GUITabST.h"

namespace fs = std::filesystem;

namespace {

// Dialog() and View() look their object up afresh at every call. A null from Dialog() therefore
// means the dialog is gone, and a plain pointer kept from an earlier call must not be used after
// that.
class CameraSettingsHub : public HubFixture {
protected:
    // The recorder writes into `boxes`, a member of the fixture, so a test can read the messages
    // after the action that raised them.
    void SetUp() override {
        HubFixture::SetUp();
        RecordMessageBoxes(boxes);
    }
    void TearDown() override {
        // The presenter is set outside the fixture and still refers to `boxes`, so it is taken
        // away before the fixture and its list are destroyed.
        SetMessageBoxPresenter(nullptr);
        HubFixture::TearDown();
    }
    // findChild searches the whole tree below the hub, so it also finds a dialog whose parent is
    // the camera manager.
    CSetDlgCamEdit* Dialog() const { return hub->findChild<CSetDlgCamEdit*>(); }
    // Null when the hub currently shows another kind of view, hence the checks before its menu is
    // used.
    CGUITabST* View() const { return dynamic_cast<CGUITabST*>(hub->CurrentView()); }
    // A failed ASSERT leaves only this helper: a missing button is reported with its id, but the
    // calling test goes on. Events posted by the click are handled before the return.
    void Press(QWidget* dialog, int id) {
        auto* button = FindControl<CSkinButtonBase>(dialog, id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The keys are typed into the field as a user would type them. Without the clear they would be
    // added to the old name.
    void Rename(CSetDlgCamEdit* dlg, const QString& name) {
        auto* edit = FindControl<QLineEdit>(dlg->BasicPage(), CCamBasicPage::kName);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, name);
    }
    // The dialog may outlive the click that ends it, so tests wait here before they open the next
    // one or read what it saved.
    bool Closed() {
        return WaitUntil([&] { return Dialog() == nullptr; });
    }
    QImage Picture() { return hub->CurrentView()->PictureOfSlot(0); }
    // Loads the settings file into a store of its own (false loads, true saves), so the checks see
    // what reached the disk and not the hub's memory. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value.
    std::unique_ptr<CSysDataStore> Saved() {
        auto saved = std::make_unique<CSysDataStore>((dir / "SysData.dat").string());
        EXPECT_TRUE(saved->SaveOrLoad(false));
        return saved;
    }
    // An entry of the view's system menu, chosen as a click on it would.
    void Choose(int item) {
        ASSERT_NE(View(), nullptr);
        CSkinMenu* menu = View()->SystemMenu();
        ASSERT_NE(menu, nullptr);
        // Handlers connected directly run inside the emit; processEvents then handles what they
        // posted, so callers can look for the dialog right away.
        emit menu->Command(item);
        QApplication::processEvents();
    }

    // KV_SCREENS_DIR overrides the default folder beside the binaries. mkpath creates missing
    // parents and also succeeds when the folder is already there.
    static void SaveScreen(QWidget* w, const char* name) {
        QString folder = qEnvironmentVariable("KV_SCREENS_DIR");
        if (folder.isEmpty()) folder = QStringLiteral(KV_BIN_DIR "/../screens");
        QDir().mkpath(folder);
        EXPECT_TRUE(w->grab().save(folder + "/" + name));
    }

    // One string for each box, its title and text joined by a colon and a space. Tests with
    // several stages clear it between them.
    std::vector<std::string> boxes;
};

TEST_F(CameraSettingsHub, EachMenuEntryOpensItsTabForTheCurrentCamera) {
    // The first camera is off, so slots and camera numbers differ: slot 1 shows camera 2.
    ConfigureTestCameras(3, [](CCameraData& c) {
        if (c.m_strName == "cam1") c.m_bEnabled = 0;
    });
    Start();
    ASSERT_NE(View(), nullptr);
    // With cam1 off, slot 0 holds camera 1 and slot 1 holds camera 2, which is cam3. A menu entry
    // that used the slot number as the camera number would open cam2 and fail the index and name
    // checks below.
    ASSERT_EQ(hub->State().slotCamera[1], 2);
    hub->SendMessage(UWM_SELECT_CAMERA, 0, 1);
    ASSERT_EQ(hub->State().currentSlot, 1);
    const struct {
        int item;
        const char* key;
    } entries[] = {{32873, "basic"},       {32870, "motion"},         {32871, "alerttype"},
                   {32872, "alertperiod"}, {32869, "eventscheduler"}, {33180, "text"}};
    for (const auto& entry : entries) {
        Choose(entry.item);
        CSetDlgCamEdit* dlg = Dialog();
        ASSERT_NE(dlg, nullptr) << entry.key;
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->isModal());
        EXPECT_EQ(dlg->TabKey(), entry.key);
        EXPECT_EQ(dlg->CameraIndex(), 2);
        EXPECT_EQ(dlg->WorkingCopy().m_strName, "cam3");
        Press(dlg, CSetDlgCamEdit::kCancel);
        // Without this wait, the next round's Dialog() could still find the old dialog and compare
        // the wrong tab key.
        ASSERT_TRUE(Closed()) << entry.key;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CameraSettingsHub, TheSoundTestLogsItsTryAndTellsWhenNothingPlayed) {
    ConfigureTestCameras(1);
    Start();
    // The null device accepts sound and discards it, so the first case succeeds without sound
    // hardware. The second names a card that is expected to be absent, so opening it fails.
    const struct {
        const char* device;  // ALSA's default device
        bool plays;
    } cases[] = {{"pcm.!default { type null }\n", true}, {"pcm.!default { type hw card 97 }\n", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // A file of its own for each case: ALSA keeps a file it has read until its name, inode or
        // mtime in seconds change, and a rewrite within the same second changes none of them.
        const fs::path conf = dir / ("asound-" + std::to_string(n++) + ".conf");
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before ALSA is pointed at it.
        std::ofstream(conf) << c.device;
        // Must be set before the test button is pressed, since ALSA reads the variable when it
        // loads its configuration.
        setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
        boxes.clear();
        Choose(32871);
        CSetDlgCamEdit* dlg = Dialog();
        ASSERT_NE(dlg, nullptr);
        auto* alerts = dlg->findChild<CAlertTypePage*>();
        ASSERT_NE(alerts, nullptr);
        alerts->SelectAlertPage("sound");
        Press(alerts->AlertPage("sound"), CSoundAlertPage::kTest);
        unsetenv("ALSA_CONFIG_PATH");
        const std::string line = "Test service - Play the computer alarm";
        EXPECT_TRUE(Logged(c.plays ? line : line + " failed."));
        EXPECT_EQ(boxes, c.plays ? std::vector<std::string>{}
                                 : std::vector<std::string>{
                                       "Quarvel Webcam Message: Failed to fire the Sound alert."});
        Press(dlg, CSetDlgCamEdit::kCancel);
        ASSERT_TRUE(Closed());
    }
}

TEST_F(CameraSettingsHub, TheManagersEditOpensTheRowsCameraAndShowsTheEditAfterwards) {
    ConfigureTestCameras(2);
    {
        // Camera 17 is an IP camera: its number is far beyond the display slots.
        CSysDataStore store((dir / "SysData.dat").string());
        // Loading first keeps the two test cameras already in the file; the later save then writes
        // them together with the added ones.
        ASSERT_TRUE(store.SaveOrLoad(false));
        // Sixteen cameras, ip3 to ip18, follow the two test cameras. That makes eighteen, so index
        // 17 is ip18.
        for (int i = 3; i <= 18; ++i) {
            CCameraData cam;
            cam.m_strType = "ipcamera";
            cam.m_strName = "ip" + std::to_string(i);
            cam.m_strUrl = "127.0.0.1/none.jpg";
            store.m_sysData.m_cameras.push_back(cam);
        }
        ASSERT_TRUE(store.SaveOrLoad(true));
    }
    Start();
    ASSERT_EQ(hub->SendMessage(UWM_CAMERA_MANAGER), kHubDone);
    auto* manager = hub->findChild<CSetDlgCamMan*>();
    ASSERT_NE(manager, nullptr);
    // Clears any selection the manager made itself, so that Edit has exactly one row to act on.
    manager->List()->clearSelection();
    manager->List()->topLevelItem(17)->setSelected(true);
    Press(manager, CSetDlgCamMan::kEdit);
    CSetDlgCamEdit* dlg = Dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->CameraIndex(), 17);
    EXPECT_EQ(dlg->WorkingCopy().m_strName, "ip18");
    // The editor belongs to the manager here, not directly to the hub, and closing it must leave
    // the manager open.
    EXPECT_EQ(dlg->parentWidget(), manager);
    EXPECT_FALSE(Logged("Refused"));
    Rename(dlg, "Gate");
    Press(dlg, CSetDlgCamEdit::kOk);
    ASSERT_TRUE(Closed());
    EXPECT_TRUE(manager->isVisible());
    // Column 1 is the camera name. The row must show the new name after OK and stay selected, so
    // the user keeps their place in a long list.
    EXPECT_EQ(manager->List()->topLevelItem(17)->text(1), "Gate");
    EXPECT_TRUE(manager->List()->topLevelItem(17)->isSelected());
}

TEST_F(CameraSettingsHub, NoCameraOrAMissingDeviceOpensNothing) {
    // No cameras are configured, so the hub starts with an empty list.
    Start();
    EXPECT_EQ(hub->SendMessage(UWM_CAMERA_BASIC_SETTING, 0, 0), kHubRefused);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Quarvel Lookwright Message: At this time, the camera manager doesnot have any camera.From the "
              "camera manager,you could add a camera.");
    // The first hub is shut down and destroyed before the settings are written again, so the next
    // Start reads the list with one camera.
    hub->ExitApp();
    hub.reset();
    boxes.clear();

    ConfigureTestCameras(1);
    Start();
    hub->m_store.m_sysData.m_cameras[0].m_strStatus = "Not Found";  // its device went away
    // The -1 names no particular camera, and the expected message speaks of the current one.
    EXPECT_EQ(hub->SendMessage(UWM_MOTION_SETTING, 0, -1), kHubRefused);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0],
        "Quarvel Lookwright Message: At this time, the video device of the current camera is not found.");
    EXPECT_EQ(Dialog(), nullptr);
    // A camera number given as such is bounded, never used past the list.
    EXPECT_EQ(hub->SendMessage(UWM_CAMERA_BASIC_SETTING, 1, 5), kHubRefused);
    EXPECT_EQ(hub->SendMessage(UWM_CAMERA_BASIC_SETTING, 0, 16), kHubRefused);
}

// The share of the pixels a caption fixes (the same on black and on white) that `picture` shows as
// the caption of `camera` draws them.
double CaptionShare(const QImage& picture, const CCameraData& camera) {
    // Two backgrounds find the caption's solid pixels without knowing its font or position. Bare
    // background differs between the two images, and so do blended letter edges; only pixels the
    // caption covers fully come out equal.
    QImage black(picture.size(), QImage::Format_BGR888), white(picture.size(), QImage::Format_BGR888);
    black.fill(Qt::black);
    white.fill(Qt::white);
    DrawCaption(black, camera, 0);
    DrawCaption(white, camera, 0);
    // All three images share one format, so pixel values can be compared directly, with no
    // difference from alpha or color depth.
    const QImage shown = picture.convertToFormat(QImage::Format_BGR888);
    int fixed = 0, same = 0;
    for (int y = 0; y < black.height(); ++y)
        for (int x = 0; x < black.width(); ++x) {
            if (black.pixel(x, y) != white.pixel(x, y)) continue;
            ++fixed;
            same += shown.pixel(x, y) == black.pixel(x, y);
        }
    // If 980 of 1000 fixed pixels match, the result is 0.98. A null picture or a caption that
    // fixes no pixel gives 0, which fails a check for a high share instead of dividing by zero.
    return fixed ? static_cast<double>(same) / fixed : 0;
}

// Mean difference of the middle band of two pictures of one size, away from the caption and the mark.
double BandDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    int n = 0;
    // For a height of 240 this covers rows 80 to 159. Both pictures must have the same size, since
    // `b` is read at the coordinates of `a`.
    for (int y = a.height() / 3; y < a.height() * 2 / 3; ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The three channel differences are added, not averaged, so one pixel contributes 0 to
            // 765.
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            ++n;
        }
    // The band is empty for a height of 0 or 1, and the result is then 0.
    return n ? sum / n : 0;
}

TEST_F(CameraSettingsHub, RenameAndTurnThenOkShowsTheNewCaptionAndTheTurnedPictureAndSavesBoth) {
    ConfigureTestCameras(1, [](CCameraData& c) {
        // A date or time in the caption would change with the clock, and the caption the test
        // draws for comparison could then differ from the one shown.
        c.m_bShowDate = 0;
        c.m_bShowTime = 0;
    });
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !Picture().isNull(); }));
    // A copy, kept to draw the old caption after the hub's own entry has been changed.
    CCameraData before = hub->m_store.m_sysData.m_cameras[0];
    EXPECT_GT(CaptionShare(Picture(), before), 0.97);
    // Upright: the picture is nearer the device's frame as it is than to it turned.
    {
        // The latest frame and the shown picture may come from different moments, so equality
        // would be too strict. It is enough that the shown picture is nearer to one orientation
        // than to the other.
        const Frame frame = hub->m_deviceFrames.Latest(0);
        const QImage shown = Picture();
        EXPECT_LT(BandDifference(shown, CCamPage::TurnedPicture(frame, 0)),
                  BandDifference(shown, CCamPage::TurnedPicture(frame, 6)));
    }

    Choose(32873);
    CSetDlgCamEdit* dlg = Dialog();
    ASSERT_NE(dlg, nullptr);
    Rename(dlg, "Porch");
    // This choice is stored as view type 6, the value used below for the turned picture and for
    // the check of the saved file.
    QTest::mouseClick(FindControl<QRadioButton>(dlg->BasicPage(), CCamBasicPage::kTopDownMirror),
                      Qt::LeftButton);
    // The live previews, for a person to look at.
    ASSERT_TRUE(WaitUntil([&] { return !dlg->BasicPage()->PreviewPicture().isNull(); }));
    ASSERT_TRUE(FramesTaken(4));
    SaveScreen(dlg, "camera-settings-live-basic.png");
    // The new name and the turn are not confirmed yet. Going to another tab and back must keep
    // both until OK.
    Press(dlg, CSetDlgCamEdit::kTabMotion);
    EXPECT_TRUE(WaitUntil([&] { return !dlg->MotionPage()->PreviewPicture().isNull(); }));
    SaveScreen(dlg, "camera-settings-live-motion.png");
    Press(dlg, CSetDlgCamEdit::kTabBasic);
    Press(dlg, CSetDlgCamEdit::kOk);
    ASSERT_TRUE(Closed());

    CCameraData after = before;
    after.m_strName = "Porch";
    // OK does not change a picture already drawn; the new caption shows with a later one, so the
    // test waits for it.
    ASSERT_TRUE(WaitUntil([&] { return CaptionShare(Picture(), after) > 0.97; }));
    // The two captions can have pixels in common, so the old one's share need not fall to 0, only
    // clearly below the 0.97 it had before.
    EXPECT_LT(CaptionShare(Picture(), before), 0.9);
    ASSERT_TRUE(FramesTaken(3));
    const Frame frame = hub->m_deviceFrames.Latest(0);
    const QImage shown = Picture();
    EXPECT_LT(BandDifference(shown, CCamPage::TurnedPicture(frame, 6)),
              BandDifference(shown, CCamPage::TurnedPicture(frame, 0)));

    const auto saved = Saved();
    ASSERT_EQ(saved->m_sysData.m_cameras.size(), 1u);
    EXPECT_EQ(saved->m_sysData.m_cameras[0].m_strName, "Porch");
    EXPECT_EQ(saved->m_sysData.m_cameras[0].m_nViewType, 6);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CameraSettingsHub, ACodecChosenInTheChooserIsUsedByTheNextRecording) {
    ConfigureTestCameras(1);
    Start();
    // The starting codec must differ from the one chosen below, or the test would pass without any
    // change.
    ASSERT_EQ(hub->m_store.m_sysData.m_cameras[0].m_strCodecName, "Microsoft Video 1");
    Choose(33180);
    CSetDlgCamEdit* dlg = Dialog();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->TabKey(), "text");
    Press(dlg->VideoTextPage(), CVideoTextPage::kSelectCodec);
    CVCCodecDlg* chooser = dlg->VideoTextPage()->CodecChooser();
    ASSERT_NE(chooser, nullptr);
    // The compressor is looked up by its code, and its name is then used to find the row and check
    // the saved setting, so all three agree.
    const CompressorInfo* mjpeg = FindCompressorByCode(CCameraData::FourCC("MJPG"));
    ASSERT_NE(mjpeg, nullptr);
    const auto rows = chooser->List()->findItems(mjpeg->name, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    chooser->List()->setCurrentItem(rows.front());
    // The chooser's OK only hands the codec to the settings dialog; the dialog's own OK, pressed
    // next, puts it into the saved settings.
    Press(chooser, CVCCodecDlg::kOkId);
    Press(dlg, CSetDlgCamEdit::kOk);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(Saved()->m_sysData.m_cameras[0].m_strCodecName, mjpeg->name);

    ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    ASSERT_TRUE(FramesRecorded(15));
    ASSERT_EQ(hub->SendMessage(UWM_STOP_RECORD, 0, 0), kHubDone);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(hub->m_store.m_sysData.m_general.m_strVideoFolder))
        if (e.path().extension() == ".avi") files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    auto probe = peers::ProbeVideo(files[0].string());
    // Indexing a map with a missing key adds an empty string, so an empty value here means the
    // probe reported no error. This is why `probe` is not const.
    EXPECT_EQ(probe["error"], "");
    EXPECT_EQ(probe["codec_name"], "mjpeg");
}

TEST_F(CameraSettingsHub, ACodecChangeDropsTheCachedSecondsAndTheCacheGoesOnInTheNewCodec) {
    ConfigureTestCameras(1, [](CCameraData& c) {
        c.m_bCacheForButtons = 1;
        c.m_nPreEventSeconds = 5;
    });
    Start();
    // Old segments must exist before the codec changes, or the check that they are dropped would
    // have nothing to examine.
    ASSERT_TRUE(WaitUntil([&] { return hub->m_cache.Segments(0).size() >= 2; }));
    std::vector<std::string> oldCodec;
    // The paths are copied because the segment list itself changes once the new codec is applied.
    for (const CacheSegment& s : hub->m_cache.Segments(0)) oldCodec.push_back(s.path);
    Choose(33180);
    CSetDlgCamEdit* dlg = Dialog();
    ASSERT_NE(dlg, nullptr);
    Press(dlg->VideoTextPage(), CVideoTextPage::kSelectCodec);
    CVCCodecDlg* chooser = dlg->VideoTextPage()->CodecChooser();
    ASSERT_NE(chooser, nullptr);
    const CompressorInfo* mjpeg = FindCompressorByCode(CCameraData::FourCC("MJPG"));
    ASSERT_NE(mjpeg, nullptr);
    chooser->List()->setCurrentItem(chooser->List()->findItems(mjpeg->name, Qt::MatchExactly).front());
    Press(chooser, CVCCodecDlg::kOkId);
    // Apply acts while the dialog stays open. The checks that follow do not wait: the old files
    // must be gone and unlisted by the time Press returns.
    Press(dlg, CSetDlgCamEdit::kApply);
    // A busy machine may have rotated meanwhile: a segment begun after the change may be listed.
    for (const std::string& path : oldCodec) {
        EXPECT_FALSE(fs::exists(path)) << path;
        for (const CacheSegment& s : hub->m_cache.Segments(0)) EXPECT_NE(s.path, path);
    }
    Press(dlg, CSetDlgCamEdit::kOk);
    ASSERT_TRUE(Closed());
    // Segments begun after the change, and finished, are recorded with the new codec.
    ASSERT_TRUE(WaitUntil([&] { return hub->m_cache.Segments(0).size() >= 2; }));
    // A second segment in the list means the front one is no longer the newest. WaitClosed then
    // holds the test until that file is complete, since probing a half-written file could fail.
    const std::string finished = hub->m_cache.Segments(0).front().path;
    hub->m_recording.WaitClosed(finished);
    const auto probe = peers::ProbeVideo(finished);
    EXPECT_EQ(probe.count("error"), 0u) << finished;
    EXPECT_EQ(probe.at("codec_name"), "mjpeg");
}

// A settings file that holds an IP camera: its motion tab previews the camera's pictures as the
// engine fetches them, request after request, not only the one still picture of the tab's opening.
TEST_F(CameraSettingsHub, TheMotionTabOfAListedIpCameraShowsTheEnginesPictures) {
    // The camera is created before the settings are written because its port number goes into the
    // URL.
    TinyCamera camera(
        [](int fd) { Send(fd, "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n" + TestJpeg()); });
    ConfigureTestCameras(2, [&camera](CCameraData& cam) {
        if (cam.m_strName != "cam2") return;
        cam.m_strType = "ipcamera";
        // The device fields are emptied so that the entry no longer points to a local webcam and
        // its pictures can come only from the URL.
        cam.m_strDeviceName.clear();
        cam.m_strDevicePath.clear();
        cam.m_nDeviceIndex = -1;
        cam.m_strUrl = "http://127.0.0.1:" + std::to_string(camera.Port()) + "/snap.jpg";
        cam.m_nIpPort = camera.Port();
        cam.m_strStatus = "Available";
    });
    Start();
    ASSERT_EQ(hub->m_store.m_sysData.m_cameras[1].m_strType, "ipcamera");
    // Set again on the running hub, since a camera whose status is "Not Found" is refused its
    // settings.
    hub->m_store.m_sysData.m_cameras[1].m_strStatus = "Available";
    // The first 1 says that the second is a camera number and not a slot, so this opens cam2.
    ASSERT_EQ(hub->SendMessage(UWM_MOTION_SETTING, 1, 1), kHubDone);
    QApplication::processEvents();
    CSetDlgCamEdit* dlg = Dialog();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->TabKey(), "motion");
    CMotionPage* page = dlg->MotionPage();
    const auto asked = [&] {
        size_t n = 0;
        // rfind limited to position 0 is a prefix test: only requests that begin with this line
        // are counted, and the comparison adds 1 or 0.
        for (const std::string& request : camera.Requests()) n += request.rfind("GET /snap.jpg ", 0) == 0;
        return n;
    };
    // One request could be the still picture of the tab's opening; three show that fetching goes
    // on.
    ASSERT_TRUE(WaitUntil([&] { return asked() >= 3 && !page->PreviewPicture().isNull(); }))
        << asked() << " requests";
    const QImage shown = page->PreviewPicture();
    // The test picture is red on the left and blue on the right. At a width of 320 the samples lie
    // at x = 40 and x = 280, far from the border between the colors, and 150 leaves room for JPEG
    // loss and scaling.
    EXPECT_GT(qRed(shown.pixel(shown.width() / 8, shown.height() / 2)), 150);
    EXPECT_GT(qBlue(shown.pixel(shown.width() * 7 / 8, shown.height() / 2)), 150);
    Press(dlg, CSetDlgCamEdit::kCancel);
}

// A camera of 4K pictures: each reached the settings pages whole and was decoded, turned and
// scaled on the window's thread, which stopped answering for seconds. The pages get pictures at
// their preview's size, made on the fetch thread.
TEST_F(CameraSettingsHub, AnIpCamerasPicturesReachTheSettingsPagesAtThePreviewsSize) {
    // Encoded once and reused for every answer. It is declared before the camera, whose handler
    // refers to it, so it is destroyed after the camera.
    const std::string big = TestJpeg(3840, 2160, 30);
    TinyCamera camera([&](int fd) { Send(fd, "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n" + big); });
    ConfigureTestCameras(2, [&](CCameraData& cam) {
        if (cam.m_strName != "cam2") return;
        const int port = camera.Port();
        cam.m_strType = "ipcamera";
        cam.m_strDeviceName.clear();
        cam.m_strDevicePath.clear();
        cam.m_nDeviceIndex = -1;
        cam.m_strUrl = "http://127.0.0.1:" + std::to_string(port) + "/snap.jpg";
        cam.m_nIpPort = port;
        cam.m_strStatus = "Available";
    });
    Start();
    hub->m_store.m_sysData.m_cameras[1].m_strStatus = "Available";

    ASSERT_EQ(hub->SendMessage(UWM_CAMERA_BASIC_SETTING, 1, 1), kHubDone);
    QApplication::processEvents();
    CSetDlgCamEdit* dlg = Dialog();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !dlg->BasicPage()->PreviewPicture().isNull(); }));
    const QImage basic = dlg->BasicPage()->PreviewPicture();
    const QWidget* basicPreview = FindControl<QWidget>(dlg->BasicPage(), CCamBasicPage::kPreview);
    ASSERT_NE(basicPreview, nullptr);
    // An exact match with the preview widget shows that the page was given a scaled picture; one
    // passed on whole would measure 3840 by 2160.
    EXPECT_EQ(basic.size(), basicPreview->size());
    EXPECT_GT(qRed(basic.pixel(basic.width() / 8, basic.height() / 2)), 150);
    EXPECT_GT(qBlue(basic.pixel(basic.width() * 7 / 8, basic.height() / 2)), 150);
    // The motion tab's own still picture comes first; the engine's pictures follow it.
    Press(dlg, CSetDlgCamEdit::kTabMotion);
    CMotionPage* motion = dlg->MotionPage();
    // Counted after the tab switch, so requests made for the basic tab do not help to end the
    // wait. If 12 were made by then, it needs at least 16.
    const size_t before = camera.Requests().size();
    ASSERT_TRUE(WaitUntil(
        [&] { return camera.Requests().size() >= before + 4 && !motion->PreviewPicture().isNull(); }));
    const QWidget* motionPreview = FindControl<QWidget>(motion, CMotionPage::kPreview);
    ASSERT_NE(motionPreview, nullptr);
    EXPECT_EQ(motion->PreviewPicture().size(), motionPreview->size());
    Press(dlg, CSetDlgCamEdit::kCancel);
    ASSERT_TRUE(Closed());

    EXPECT_TRUE(boxes.empty());
}

TEST_F(CameraSettingsHub, LeavingTheProgramWithTheDialogOpenClosesItAndItsPreviews) {
    ConfigureTestCameras(1);
    Start();
    Choose(32870);
    // A QPointer turns null when its object is destroyed, so the test can watch this very dialog
    // disappear even while a second one exists.
    QPointer<CSetDlgCamEdit> dlg = Dialog();
    ASSERT_FALSE(dlg.isNull());
    ASSERT_TRUE(WaitUntil([&] { return !dlg->MotionPage()->PreviewPicture().isNull(); }));
    // A second opener replaces the first dialog.
    Choose(32873);
    // Waiting for the first dialog to go ensures that Dialog() below can find only its
    // replacement.
    ASSERT_TRUE(WaitUntil([&] { return dlg.isNull(); }));
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->TabKey(), "basic");
    // The hub object still exists after ExitApp, so Dialog() can go on searching it until the
    // dialog is gone.
    hub->ExitApp();
    EXPECT_TRUE(WaitUntil([&] { return Dialog() == nullptr; }));
}

}  // namespace
