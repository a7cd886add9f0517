#pragma once
#include <cstdint>
#include <string>

#include "core/Archive.h"
#include "core/ArchiveStringClearer.h"

// How one camera's alert actions are carried out: sound, e-mail, URL, program, FTP and clip
// lengths. Which actions fire lives in the camera record, which embeds one of these inline.
class CAlertType {
public:
    // Smallest archived size: 11 int32 and 15 empty strings.
    static constexpr size_t kMinArchivedBytes = 11 * 4 + 15;

    CAlertType() {
        ArchiveDefaults d;
        Fields(d);
    }

    // Empties every string; used on copies about to be dropped.
    void ClearStrings() {
        ArchiveStringClearer c;
        Fields(c);
    }

    template <class V>
    void Fields(V& v) {
        v.Int(m_nSoundType, 0);
        v.Str(m_strWavFile);
        v.Str(m_strAlarmName, "alarm");
        v.Str(m_strSmtpServer);
        v.Int(m_nSmtpPort, 25);
        v.Str(m_strSenderEmail);
        v.Str(m_strSmtpPassword);
        v.Int(m_nMailSpare, 0);
        v.Int(m_nAuthType, 0);
        v.Str(m_strRecipient);
        v.Int(m_nAttachType, 0);
        v.Str(m_strMailMessage);
        v.Str(m_strAlertUrl);
        v.Str(m_strRunProgram);
        v.Str(m_strRunParams);
        v.Str(m_strFtpServer);
        v.Str(m_strFtpUser);
        v.Str(m_strFtpPassword);
        v.Int(m_nFtpFileType, 0);
        v.Str(m_strFtpDir);
        v.Int(m_nFtpPort, 21);
        v.Str(m_strFtpPrefix, "Webcam");
        v.Int(m_bUseFtpPrefix, 0);
        // The three clip lengths are archived clip, FTP clip, e-mail clip.
        v.Int(m_nClipSeconds, 10);
        v.Int(m_nFtpVideoSeconds, 10);
        v.Int(m_nMailVideoSeconds, 10);
    }

    int32_t m_nSoundType;  // 1 plays m_strWavFile, anything else the computer alarm
    std::string m_strWavFile;
    std::string m_strAlarmName;
    std::string m_strSmtpServer;
    int32_t m_nSmtpPort;
    std::string m_strSenderEmail;
    std::string m_strSmtpPassword;
    int32_t m_nMailSpare;
    int32_t m_nAuthType;  // 0 "NoLogin", 1 "MD5", 2 "Auth", 3 "Plain"
    std::string m_strRecipient;
    int32_t m_nAttachType;  // 0 image, 1 video clip
    std::string m_strMailMessage;
    std::string m_strAlertUrl;
    std::string m_strRunProgram;
    std::string m_strRunParams;
    std::string m_strFtpServer;
    std::string m_strFtpUser;
    std::string m_strFtpPassword;
    int32_t m_nFtpFileType;  // 0 image, 1 video clip
    std::string m_strFtpDir;
    int32_t m_nFtpPort;
    std::string m_strFtpPrefix;
    int32_t m_bUseFtpPrefix;
    int32_t m_nClipSeconds;
    int32_t m_nFtpVideoSeconds;
    int32_t m_nMailVideoSeconds;
};
