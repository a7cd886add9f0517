// Writes the settings file of a whole-program benchmark run: N test-pattern cameras in the 16-pane
// layout, no welcome dialog, and per mode: "live" (nothing but the live view), "alerts" (every
// camera's alerts on at start, with its default motion actions: a snapshot and a sound), "detect"
// (every camera's motion detection on at start, comparing every picture and firing nothing: no
// action, and one scheduler entry that never comes due, so the motion tick runs), "record" (every camera
// records an alert clip with Microsoft Video 1 from the first minutes of the run, its motion
// detection on as in "detect"), "record-mpeg4" (the same with MPEG-4), "record-cache" (the same
// with Motion JPEG, and a pre-alarm cache segment beside it rotated every second), "record-roll"
// (every camera records a 50-s period clip each minute with Microsoft Video 1, so its files roll
// over as a long watch's do), "cache-buttons" (the single view, no alerts, every camera caching
// 10 pre-event seconds for the recordings its buttons start).
//
//   bench_settings FILE CAMERAS live|alerts|detect|record|record-mpeg4|record-cache|record-roll|cache-buttons
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/SysDataStore.h"
#include "platform/app/ProgramDir.h"
#include "platform/media/FourCC.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s FILE CAMERAS "
                     "live|alerts|detect|record|record-mpeg4|record-cache|record-roll|cache-buttons\n",
                     argv[0]);
        return 2;
    }
    // The folders' defaults are made from the program folder of the run, not from this tool's.
    SetProgramDirVariable("KELVANE_PROGRAM_DIR");
    const std::string mode = argv[3];
    const int cameras = std::stoi(argv[2]);
    const bool roll = mode == "record-roll";
    const bool record = mode == "record" || mode == "record-mpeg4" || mode == "record-cache" || roll;
    // Detection that fires nothing: the work of comparing pictures alone.
    const bool detectOnly = mode == "detect" || record;
    const bool cacheButtons = mode == "cache-buttons";
    if (mode != "live" && mode != "alerts" && !detectOnly && !cacheButtons) return 2;
    CSysDataStore store(argv[1]);
    CSysData& data = store.m_sysData;
    if (!cacheButtons) data.m_nViewMode = 8;  // "mult800-16": the 16 panes on any screen
    data.m_general.m_bWelcomeAtStart = 0;
    data.m_general.m_bMinimizeToTray = 0;
    data.m_general.m_bAlertsOnAtStart = mode == "live" || cacheButtons ? 0 : 1;
    // Clip entries for this minute and the next few, so the first one due starts the clip.
    std::vector<std::string> entries;
    for (int m = 0; m < 4; ++m) {
        const std::time_t t = std::time(nullptr) + 60 * m;
        std::tm local{};
        localtime_r(&t, &local);
        char entry[64];
        std::snprintf(entry, sizeof entry, "%04d-%02d-%02d|%02d:%02d|Fire Video Alert|Ready",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
        entries.push_back(entry);
    }
    for (int i = 1; i <= cameras; ++i) {
        CCameraData cam;
        cam.m_strType = "webcam";
        cam.m_strName = "cam" + std::to_string(i);
        cam.m_strDeviceName = "Test Pattern " + std::to_string(i);
        cam.m_strDevicePath = "testpattern:" + std::to_string(i);
        cam.m_nDeviceIndex = i - 1;
        cam.m_strCodecName = "Microsoft Video 1";
        cam.m_fccHandler = static_cast<int32_t>(MakeFourCC("MSVC"));
        if (mode == "record-mpeg4") {
            cam.m_strCodecName = "MPEG-4 Video";
            cam.m_fccHandler = static_cast<int32_t>(MakeFourCC("FMP4"));
        } else if (mode == "record-cache") {
            cam.m_strCodecName = "Motion JPEG";
            cam.m_fccHandler = static_cast<int32_t>(MakeFourCC("MJPG"));
            cam.m_bCacheForScheduler = 1;
            cam.m_nPreEventSeconds = 5;
        }
        if (cacheButtons) {
            cam.m_bCacheForButtons = 1;
            cam.m_nPreEventSeconds = 10;
        }
        if (detectOnly) {
            cam.m_bMotionAlerts = 1;
            for (int32_t CCameraData::*action :
                 {&CCameraData::m_bMotionSound, &CCameraData::m_bMotionVideo, &CCameraData::m_bMotionSnap,
                  &CCameraData::m_bMotionEmail, &CCameraData::m_bMotionRun, &CCameraData::m_bMotionUrl,
                  &CCameraData::m_bMotionClient, &CCameraData::m_bMotionFtp})
                cam.*action = 0;
        }
        if (roll) {
            cam.m_bPeriodAlerts = 1;
            cam.m_bPeriodVideo = 1;
            cam.m_nPeriodKind = 4;  // every N minutes
            cam.m_nPeriodEvery = 1;
            cam.m_alertType.m_nClipSeconds = 50;
        } else if (record) {
            cam.m_bSchedulerOn = 1;
            cam.m_schedulerEvents = entries;
            cam.m_alertType.m_nClipSeconds = 3600;
        } else if (detectOnly) {
            // The motion tick runs only for a camera with something it may fire: an entry due in
            // 2099, with the scheduler off, fires nothing and records nothing.
            cam.m_bSchedulerOn = 0;
            cam.m_schedulerEvents = {"2099-01-01|00:00|Fire Video Alert|Ready"};
        }
        data.m_cameras.push_back(cam);
    }
    if (!store.SaveOrLoad(true)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
