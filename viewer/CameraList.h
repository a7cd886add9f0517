#pragma once
#include <string>
#include <vector>

namespace kelview {

// The server to watch, as the settings hold it.
struct ServerLogin {
    std::string address;
    std::string port;   // decimal text
    std::string login;  // only the exact "true" sends the credentials
    std::string user;
    std::string password;

    bool LogsIn() const { return login == "true"; }
};

// "http://" + address + ":" + port + "/clientlist?camera", with "?u=" user "?p=" password when
// logging in, user and password encoded as browsers encode a query (UrlEncode).
std::string CameraListUrl(const ServerLogin& server);
// "|http://" + address + ":" + port + "/client?img=" + picture name, with the credentials likewise;
// the name is encoded too, so any name a station lists reaches it whole.
std::string CameraEntry(const ServerLogin& server, const std::string& pictureName);

// What a camera-list answer says.
struct CameraListAnswer {
    enum class Kind {
        Refused,    // holds "Error:": the text is shown, the list stays
        Unchanged,  // empty, no "no=", or no "?" after it: the list stays
        List,       // `entries` replaces the list (it may be empty)
    };
    Kind kind = Kind::Unchanged;
    std::vector<std::string> entries;
};

// Splits the answer at "?" into the count and "k=name" items. The count is capped at 16 and at the
// items present; camera k takes the item whose number is exactly k, and a missing number gives no
// entry (later entries move up).
CameraListAnswer ParseCameraList(const std::string& answer, const ServerLogin& server);

}  // namespace kelview

#include <stop_token>

namespace kelview {

// The title of the boxes that tell why the list could not be had.
constexpr const char* kCameraListBoxTitle = "Lookwright Remote Client";

// What a camera-list request came back with.
struct CameraListReply {
    int result = -1;    // 0: the exchange completed; -1: it failed, was refused or stopped
    bool list = false;  // `entries` replaces the list
    std::vector<std::string> entries;
    std::string message;  // what the user is to be told; empty: nothing
};

// Asks the server for its camera list over HTTP (an answer without a header is taken as the body)
// with the given time-outs. Shows nothing; any thread. A stop asked for ends the exchange early, with
// -1 and no message.
CameraListReply FetchCameraList(const ServerLogin& server, int timeoutMs = 5000, std::stop_token stop = {});

// The same, then shows the message and on a list replaces `entries`. 0 when the exchange
// completed, -1 when it failed or the server refused (`entries` left alone). Blocks the calling
// thread for the exchange.
int RequestCameraList(const ServerLogin& server, std::vector<std::string>& entries, int timeoutMs = 5000);

}  // namespace kelview
