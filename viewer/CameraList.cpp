/*
 * Asks a server for its camera names and turns the reply into picture addresses. RequestCameraList
 * calls FetchCameraList, which gets the CameraListUrl, strips the line breaks and passes the text
 * to ParseCameraList; that builds each entry with CameraEntry. Refusals and failed connections
 * travel back as a message, and the caller's list is replaced only when the answer held one.
 */
#include "viewer/CameraList.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stop_token>

#include "platform/net/FormEncoding.h"

namespace kelview {
namespace {
constexpr int kMaxCameras = 16;

// Encoded, so that a "?", "#" or blank in them neither ends the value nor the request line.
std::string Credentials(const ServerLogin& server) {
    return server.LogsIn() ? "?u=" + UrlEncode(server.user) + "?p=" + UrlEncode(server.password)
                           : std::string();
}

std::string Base(const ServerLogin& server) {
    return "http://" + server.address + ":" + server.port;
}

std::vector<std::string> SplitAt(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(sep, start);
        // For the last part end is npos, and substr cuts the huge length down to the end of the
        // text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}
}  // namespace

std::string CameraListUrl(const ServerLogin& server) {
    return Base(server) + "/clientlist?camera" + Credentials(server);
}

std::string CameraEntry(const ServerLogin& server, const std::string& pictureName) {
    return "|" + Base(server) + "/client?img=" + UrlEncode(pictureName) + Credentials(server);
}

CameraListAnswer ParseCameraList(const std::string& answer, const ServerLogin& server) {
    CameraListAnswer out;
    if (answer.find("Error:") != std::string::npos) {
        out.kind = CameraListAnswer::Kind::Refused;
        return out;
    }
    const size_t no = answer.find("no=");
    if (no == std::string::npos || answer.find('?', no + 3) == std::string::npos) return out;

    const std::vector<std::string> tokens = SplitAt(answer.substr(no + 3), '?');
    // Text that is no number gives 0, and so an empty list rather than an unchanged one.
    const int announced = std::atoi(tokens[0].c_str());
    std::map<int, std::string> items;  // the first item of each number counts
    for (size_t t = 1; t < tokens.size(); ++t) {
        const std::string& token = tokens[t];
        const size_t eq = token.find('=');
        if (eq == 0 || eq == std::string::npos) continue;
        const std::string number = token.substr(0, eq);
        // At most two digits keep atoi in range; "01" and "1" both become 1.
        if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            number.size() > 2)
            continue;
        // Only the first "=" separates number and name, so the name itself may hold more of them.
        items.emplace(std::atoi(number.c_str()), token.substr(eq + 1));
    }
    // tokens[0] is the count itself, hence the minus one. "no=3?1=Door?3=Yard" announces 3 but has
    // two items, so n is 2: camera 1 gives Door, 2 is absent and 3 is not looked up.
    const int n = std::min({announced, kMaxCameras, static_cast<int>(tokens.size() - 1)});
    out.kind = CameraListAnswer::Kind::List;
    for (int k = 1; k <= n; ++k) {
        auto it = items.find(k);
        if (it != items.end()) out.entries.push_back(CameraEntry(server, it->second));
    }
    return out;
}

}  // namespace kelview

#include "platform/app/MessageBox.h"
#include "platform/net/HttpClient.h"

namespace kelview {

CameraListReply FetchCameraList(const ServerLogin& server, int timeoutMs, std::stop_token stop) {
    HttpGetOptions options;
    options.allowHttp09 = true;
    options.connectTimeoutMs = timeoutMs;
    options.totalTimeoutMs = timeoutMs;
    options.stop = stop;
    const HttpGetResult got = HttpGet(CameraListUrl(server), options);
    CameraListReply reply;
    // Tested before got.ok, or a stopped exchange would be reported as a server that cannot be
    // reached.
    if (stop.stop_requested()) return reply;
    if (!got.ok) {
        reply.message = "Cannot connect with the remote Lookwright:" + server.address +
                        " Port:" + server.port +
                        ".Please ensure the remote monitor service of the Lookwright is running.";
        return reply;
    }
    // Lines are joined with nothing between them.
    std::string answer;
    for (char c : got.body)
        if (c != '\r' && c != '\n') answer += c;
    CameraListAnswer parsed = ParseCameraList(answer, server);
    if (parsed.kind == CameraListAnswer::Kind::Refused) {
        reply.message = answer;
        return reply;
    }
    // An Unchanged answer also ends here with result 0; list stays false, so RequestCameraList
    // leaves the caller's entries alone.
    reply.result = 0;
    reply.list = parsed.kind == CameraListAnswer::Kind::List;
    reply.entries = std::move(parsed.entries);
    return reply;
}

int RequestCameraList(const ServerLogin& server, std::vector<std::string>& entries, int timeoutMs) {
    CameraListReply reply = FetchCameraList(server, timeoutMs);
    if (!reply.message.empty()) MessageBox(kCameraListBoxTitle, reply.message);
    if (reply.list) entries = std::move(reply.entries);
    return reply.result;
}

}  // namespace kelview
