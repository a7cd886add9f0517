#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Archive.h"
#include "core/ArchiveStringClearer.h"

// Settings of the built-in web server: home folder, port, picture rate, log-in, tool permissions,
// security key, IP filter, and the weekly hours in which the hub runs the service on its own.
class CRemoteMonitorData {
public:
    static constexpr int kDays = 7;
    static constexpr int kHours = 24;
    static constexpr int kScheduleCameras = 16;
    static constexpr size_t kKeyBytes = 128;
    // Smallest archived size: 12 int32, 22 empty strings, 3 empty lists, the 168 grid cells, no key.
    static constexpr size_t kMinArchivedBytes = 12 * 4 + 22 + 3 * 4 + kDays * kHours * 4;

    // Defaults; the home folder is program folder + "webserver".
    CRemoteMonitorData();

    // The address of an IP filter entry "N|address" whose N reads as the number 1 ("1", "01"); none
    // for any other entry. The server and the filter dialog both read entries this way.
    static std::optional<std::string> ActiveFilterAddress(const std::string& entry);

    // Key bytes are in use only when the flag is exactly 1; any other value means no key.
    bool HasKey() const { return m_bHasKey == 1; }
    void ClearStrings() {
        ArchiveStringClearer c;
        Fields(c);
    }

    template <class V>
    void Fields(V& v) {
        v.Str(m_strHomeDir);  // default set by the constructor
        v.Int(m_nPort, 8099);
        v.Int(m_nFps, 1);
        v.Str(m_strUser);
        v.Str(m_strPassword);
        v.Str(m_strRmSpare1, "any");
        v.StrList(m_rmSpareList);
        v.Int(m_bAutoSchedule, 0);
        v.Int(m_bAuthorization, 0);
        v.Str(m_strRmSpare2, "all");
        v.StrList(m_remoteCameras);
        v.Int(m_bHasKey, 0);
        // The key is in the file only after a flag of exactly 1; otherwise the bytes in memory stay.
        if (m_bHasKey == 1) v.Block(m_key, kKeyBytes);
        v.Int(m_bEnabled, 1);
        v.Str(m_strRmSpare3);
        v.Int(m_bAllowClient, 1);
        v.Int(m_bAllowBrowser, 1);
        v.Int(m_nRefreshWay, 1);
        for (auto& name : m_strScheduleCameras) v.Str(name);
        // Hour by hour: the seven days of hour 0 from Sunday, then hour 1, and so on.
        for (int h = 0; h < kHours; ++h)
            for (int d = 0; d < kDays; ++d) v.Int(m_hourGrid[d][h], 0);
        v.Int(m_bCheckedCamerasOnly, 0);
        v.Int(m_bIpFilterOn, 0);
        v.Int(m_nIpFilterMode, 1);
        v.StrList(m_ipFilter);
    }

    std::string m_strHomeDir;
    int32_t m_nPort;
    int32_t m_nFps;  // 1..5 as offered; readers clamp it
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strRmSpare1;
    std::vector<std::string> m_rmSpareList;
    int32_t m_bAutoSchedule;
    int32_t m_bAuthorization;
    std::string m_strRmSpare2;
    std::vector<std::string> m_remoteCameras;  // cameras offered to the remote client; empty: all
    int32_t m_bHasKey;
    uint8_t m_key[kKeyBytes] = {};
    int32_t m_bEnabled;
    std::string m_strRmSpare3;
    int32_t m_bAllowClient;
    int32_t m_bAllowBrowser;
    int32_t m_nRefreshWay;  // 1..6
    std::array<std::string, kScheduleCameras> m_strScheduleCameras;
    int32_t m_hourGrid[kDays][kHours];  // [day 0 = Sunday][hour]
    int32_t m_bCheckedCamerasOnly;
    int32_t m_bIpFilterOn;
    int32_t m_nIpFilterMode;              // 1 deny the listed addresses, 2 accept only them
    std::vector<std::string> m_ipFilter;  // "N|a.b.c.d", N = 1 active

    // Not archived: addresses already logged as refused in this run.
    std::vector<std::string> m_loggedAddresses;
};
