#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the serving threads read for each request: an immutable snapshot that the owner (the user
// interface thread) builds from the remote-monitoring settings and the camera list and hands to
// CWebServer::UpdateSettings whenever they change. A request uses the snapshot that was current
// when it started.
struct WebServerSettings {
    std::string homeDir;  // folder of every page and picture served
    std::string user;     // compared case-sensitively
    std::string password;
    bool authorization = false;
    bool allowClient = true;   // the remote viewer's queries
    bool allowBrowser = true;  // pages, raw pictures and other queries
    bool hasKey = false;       // the stored key flag is exactly 1
    std::array<uint8_t, 128> key{};
    bool ipFilterOn = false;
    int ipFilterMode = 1;               // 1 refuse listed addresses, 2 accept only listed ones
    std::vector<std::string> ipFilter;  // entries "N|a.b.c.d", active when N reads as 1
    int availableCameras = 0;           // cameras of the list whose status is "Available"
    int monitoredCameras = 0;           // display slots published for remote monitoring
    int requestTimeoutSeconds = 30;     // a whole request, from accept to the last byte sent
};
