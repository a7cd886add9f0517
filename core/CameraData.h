#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/AlertType.h"
#include "core/Archive.h"

// One camera's whole configuration. A value type: readers copy a camera out of the list and work
// on the copy; the list changes only where a copy is assigned back.
class CCameraData {
public:
    static constexpr int kDays = 7;    // grid rows, 0 = Sunday
    static constexpr int kHours = 24;  // grid columns, hour h is h:00 to h:59
    // Smallest archived size: 65 int32, 15 empty strings, an empty scheduler list, the inline
    // alert-type record, the 168 grid cells and the class id.
    static constexpr size_t kMinArchivedBytes =
        65 * 4 + 15 + 4 + CAlertType::kMinArchivedBytes + kDays * kHours * 4 + 16;

    // A four-character code as stored: the first character in the lowest byte.
    static constexpr int32_t FourCC(const char (&c)[5]) {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(c[0])) |
                                    static_cast<uint32_t>(static_cast<uint8_t>(c[1])) << 8 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(c[2])) << 16 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(c[3])) << 24);
    }

    // Every default, then the default alert actions.
    CCameraData();

    // Motion: sound and snapshot on, every other motion action and every period action off.
    void SetDefaultAlertActions();
    // Empties every string of the record and of its alert settings; used on copies about to be dropped.
    void ClearStrings();
    // Enabled, and its status reads "available" in any case: what the engine shows, records and watches.
    bool IsEnabledAndAvailable() const;

    template <class V>
    void Fields(V& v) {
        v.Int(m_nSensitivity, 15);
        v.Int(m_nDetectInterval, 100);
        v.Str(m_strName, "webcam");
        v.Str(m_strType);
        v.Str(m_strDeviceDesc);
        v.Str(m_strDeviceName);
        v.Str(m_strDevicePath);
        v.Str(m_strSpare1);
        v.Str(m_strUrl);
        v.Int(m_bEnabled, 1);
        v.Record(m_alertType);
        v.StrList(m_schedulerEvents);
        v.Str(m_strStatus, "Available");
        v.Str(m_strAddedTime);
        v.Int(m_nIpPort, 80);
        v.Str(m_strIpUser);
        v.Str(m_strIpPassword);
        v.Int(m_bSchedulerOn, 0);
        v.Int(m_bCheckedHoursOnly, 0);
        v.Str(m_strSpare2);
        v.Int(m_nSpare1, 0);
        v.Int(m_bSchedulerAlerts, 1);
        v.Int(m_bMotionAlerts, 1);
        v.Int(m_bPeriodAlerts, 0);
        // Day by day: all 24 hours of Sunday first.
        for (auto& day : m_hourGrid)
            for (auto& cell : day) v.Int(cell, 0);
        v.Int(m_bMotionSound, 1);
        v.Int(m_bMotionVideo, 0);
        v.Int(m_bMotionSnap, 1);
        v.Int(m_bMotionEmail, 0);
        v.Int(m_bMotionRun, 0);
        v.Int(m_bMotionUrl, 0);
        v.Int(m_bMotionClient, 0);
        v.Int(m_bMotionFtp, 0);
        v.Int(m_bPeriodSound, 0);
        v.Int(m_bPeriodVideo, 0);
        v.Int(m_bPeriodSnap, 0);
        v.Int(m_bPeriodEmail, 0);
        v.Int(m_bPeriodRun, 0);
        v.Int(m_bPeriodUrl, 0);
        v.Int(m_bPeriodClient, 0);
        v.Int(m_bPeriodFtp, 0);
        v.Int(m_nPeriodKind, 0);
        v.Int(m_nPeriodDay, 0);
        v.Int(m_nPeriodEvery, 0);
        v.Int(m_nPeriodHour, 0);
        v.Int(m_nPeriodMinute, 0);
        v.Int(m_crTextColor, 0x80FFFF);
        v.Int(m_crTextBkColor, 0x101060);
        v.Int(m_bShowMessage, 0);
        v.Str(m_strCaptionMessage);
        v.Int(m_nMessagePos, 0);
        v.Int(m_bShowDate, 1);
        v.Int(m_bShowTime, 1);
        v.Int(m_nDateTimePos, 0);
        v.Int(m_nVideoSize, 1);
        v.Int(m_nSnapSize, 1);
        v.Str(m_strFontName, "Arial");
        v.Int(m_nFontSize, 14);
        v.Int(m_nFontSpare, 0);
        v.Int(m_bFontUnderline, 0);
        v.Int(m_bFontBold, 0);
        v.Int(m_bFontItalic, 0);
        v.Int(m_bFontStrikeOut, 0);
        v.Int(m_bFontShadow, 0);
        v.Str(m_strCodecName, "Microsoft Video 1");
        v.Int(m_bShowName, 1);
        v.Int(m_nPreEventSeconds, 10);
        v.Int(m_bCacheForMotion, 0);
        v.Int(m_bCacheForPeriod, 0);
        v.Int(m_bCacheForScheduler, 0);
        v.Int(m_bCacheForButtons, 0);
        v.Int(m_fccHandler, FourCC("MSVC"));
        v.Int(m_fccType, FourCC("vids"));
        v.Int(m_nVideoDelay, 20);
        v.Int(m_nSnapDelay, 3);
        v.Int(m_nSoundDelay, 2);
        v.Int(m_nRunDelay, 10);
        v.Int(m_nEmailDelay, 10);
        v.Int(m_nFtpDelay, 10);
        v.Int(m_nUrlDelay, 4);
        v.Guid(m_clsidEncoder);
        v.Int(m_bDmoCodec, 0);
        v.Int(m_nDeviceIndex, -1);
        v.Int(m_nViewType, 0);
    }

    int32_t m_nSensitivity;
    int32_t m_nDetectInterval;  // ms
    std::string m_strName;
    std::string m_strType;  // "webcam" or "ipcamera"
    std::string m_strDeviceDesc;
    std::string m_strDeviceName;
    std::string m_strDevicePath;
    std::string m_strSpare1;
    std::string m_strUrl;
    int32_t m_bEnabled;
    CAlertType m_alertType;
    std::vector<std::string> m_schedulerEvents;  // "YYYY-MM-DD|HH:MM|action|Ready" or "...|End"
    std::string m_strStatus;                     // "Available" or "Not Found"
    std::string m_strAddedTime;                  // YYYY-MM-DD HH:MM
    int32_t m_nIpPort;
    std::string m_strIpUser;
    std::string m_strIpPassword;
    int32_t m_bSchedulerOn;
    int32_t m_bCheckedHoursOnly;
    std::string m_strSpare2;
    int32_t m_nSpare1;
    int32_t m_bSchedulerAlerts;
    int32_t m_bMotionAlerts;
    int32_t m_bPeriodAlerts;
    int32_t m_hourGrid[kDays][kHours];  // a cell of exactly 1 allows alerts in that hour
    int32_t m_bMotionSound;
    int32_t m_bMotionVideo;
    int32_t m_bMotionSnap;
    int32_t m_bMotionEmail;
    int32_t m_bMotionRun;
    int32_t m_bMotionUrl;
    int32_t m_bMotionClient;
    int32_t m_bMotionFtp;
    int32_t m_bPeriodSound;
    int32_t m_bPeriodVideo;
    int32_t m_bPeriodSnap;
    int32_t m_bPeriodEmail;
    int32_t m_bPeriodRun;
    int32_t m_bPeriodUrl;
    int32_t m_bPeriodClient;
    int32_t m_bPeriodFtp;
    int32_t m_nPeriodKind;
    int32_t m_nPeriodDay;
    int32_t m_nPeriodEvery;
    int32_t m_nPeriodHour;
    int32_t m_nPeriodMinute;
    int32_t m_crTextColor;    // red in the lowest byte
    int32_t m_crTextBkColor;  // red in the lowest byte
    int32_t m_bShowMessage;
    std::string m_strCaptionMessage;
    int32_t m_nMessagePos;  // 0..8, upper-left to lower-right
    int32_t m_bShowDate;
    int32_t m_bShowTime;
    int32_t m_nDateTimePos;
    int32_t m_nVideoSize;  // 0..3: 160x120, 320x240, 480x360, 640x480
    int32_t m_nSnapSize;
    std::string m_strFontName;
    int32_t m_nFontSize;
    int32_t m_nFontSpare;
    int32_t m_bFontUnderline;
    int32_t m_bFontBold;
    int32_t m_bFontItalic;
    int32_t m_bFontStrikeOut;
    int32_t m_bFontShadow;
    std::string m_strCodecName;
    int32_t m_bShowName;
    int32_t m_nPreEventSeconds;
    int32_t m_bCacheForMotion;
    int32_t m_bCacheForPeriod;
    int32_t m_bCacheForScheduler;
    int32_t m_bCacheForButtons;
    int32_t m_fccHandler;
    int32_t m_fccType;
    int32_t m_nVideoDelay;  // minimum seconds between two alerts of each kind
    int32_t m_nSnapDelay;
    int32_t m_nSoundDelay;
    int32_t m_nRunDelay;
    int32_t m_nEmailDelay;
    int32_t m_nFtpDelay;
    int32_t m_nUrlDelay;
    ArchiveGuid m_clsidEncoder;
    int32_t m_bDmoCodec;
    int32_t m_nDeviceIndex;  // -1: no matched device
    int32_t m_nViewType;     // 0 normal, 1 top-down, 2 mirror, 6 top-down mirror

    // Not archived: caption box style, 0 solid, 1 translucent, 2 none.
    int32_t m_nBkStyle = 0;
};
