// The serving threads' settings as built from the remote-monitoring record and the camera list.
#include <gtest/gtest.h>

#include "netserver/web/WebServerSnapshot.h"

namespace {
TEST(WebServerSnapshot, KeyCountsOnlyWithAFlagOfOne) {
    for (int flag : {0, 1, 2, -1}) {
        SCOPED_TRACE(flag);
        CSysData data;
        data.m_remoteMonitor.m_bHasKey = flag;
        for (size_t i = 0; i < CRemoteMonitorData::kKeyBytes; ++i)
            data.m_remoteMonitor.m_key[i] = static_cast<uint8_t>(i + 1);
        const WebServerSettings s = MakeWebServerSettings(data, 0);
        EXPECT_EQ(s.hasKey, flag == 1);
        EXPECT_EQ(s.key[127], flag == 1 ? 128 : 0);  // no key bytes reach the server without the flag
    }
}

TEST(WebServerSnapshot, CarriesTheRecordAndCountsTheAvailableCameras) {
    CSysData data;
    CRemoteMonitorData& rm = data.m_remoteMonitor;
    rm.m_strHomeDir = "/srv/web";
    rm.m_strUser = "bob";
    rm.m_strPassword = "pw";
    rm.m_bAuthorization = 1;
    rm.m_bAllowClient = 0;
    rm.m_bIpFilterOn = 1;
    rm.m_nIpFilterMode = 2;
    rm.m_ipFilter = {"1|10.0.0.1", "0|10.0.0.2"};
    for (const char* status : {"Available", "Not Found", "available", "Available", "Available "}) {
        CCameraData cam;
        cam.m_strStatus = status;
        data.m_cameras.push_back(cam);
    }
    const WebServerSettings s = MakeWebServerSettings(data, 3);
    EXPECT_EQ(s.homeDir, "/srv/web");
    EXPECT_EQ(s.user, "bob");
    EXPECT_EQ(s.password, "pw");
    EXPECT_TRUE(s.authorization);
    EXPECT_FALSE(s.allowClient);
    EXPECT_TRUE(s.allowBrowser);
    EXPECT_TRUE(s.ipFilterOn);
    EXPECT_EQ(s.ipFilterMode, 2);
    EXPECT_EQ(s.ipFilter, rm.m_ipFilter);
    EXPECT_EQ(s.availableCameras, 2);  // the status must be exactly "Available"
    EXPECT_EQ(s.monitoredCameras, 3);

    rm.m_bAuthorization = 2;  // not a known value: off
    EXPECT_FALSE(MakeWebServerSettings(data, 0).authorization);
}
}  // namespace
