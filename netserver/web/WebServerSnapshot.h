#pragma once
#include "core/SysData.h"
#include "netserver/http/WebServerSettings.h"

// The serving threads' settings, built on the user-interface thread from the remote-monitoring
// record and the camera list whenever they or the number of published slots change, and handed to
// the server as an immutable snapshot. The key counts only with a flag of exactly 1; the
// available cameras are those of the whole list whose status is exactly "Available".
WebServerSettings MakeWebServerSettings(const CSysData& data, int monitoredCameras);
