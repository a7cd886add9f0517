/*
 * Flattens the remote-monitoring record and the camera list into one settings value, turning the
 * record's integer flags into booleans.
 */
#include "netserver/web/WebServerSnapshot.h"

#include <algorithm>

WebServerSettings MakeWebServerSettings(const CSysData& data, int monitoredCameras) {
    const CRemoteMonitorData& rm = data.m_remoteMonitor;
    WebServerSettings s;
    s.homeDir = rm.m_strHomeDir;
    s.user = rm.m_strUser;
    s.password = rm.m_strPassword;
    // Authorization and the address filter need exactly 1, while the two allow flags accept
    // whatever isn't 0: a stored 2 allows clients but leaves authorization off.
    s.authorization = rm.m_bAuthorization == 1;
    s.allowClient = rm.m_bAllowClient != 0;
    s.allowBrowser = rm.m_bAllowBrowser != 0;
    s.hasKey = rm.HasKey();
    if (s.hasKey) std::copy(std::begin(rm.m_key), std::end(rm.m_key), s.key.begin());
    s.ipFilterOn = rm.m_bIpFilterOn == 1;
    s.ipFilterMode = rm.m_nIpFilterMode;
    s.ipFilter = rm.m_ipFilter;
    s.availableCameras =
        static_cast<int>(std::count_if(data.m_cameras.begin(), data.m_cameras.end(),
                                       [](const CCameraData& c) { return c.m_strStatus == "Available"; }));
    s.monitoredCameras = monitoredCameras;
    return s;
}
