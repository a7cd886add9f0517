#pragma once
#include <optional>
#include <string>
#include <string_view>

class CSimpleHttpBlockSocket;

// The parse stage of the web server: one request read from its connection and classified by
// what it asks for. Pure text work apart from ReadHttpRequest; nothing here judges permissions.

enum class HttpMethod { Get, Post, Other };

// What a request asks for, in the server's dispatch order.
enum class RequestKind {
    Custom,         // GET "/custom", any letter case: the welcome page
    CameraList,     // GET query naming "clientlist"
    ClientPicture,  // GET query naming "client" and "img": the remote viewer's picture
    OtherQuery,     // any other GET query: a browser's picture ("camera1.jpg?123")
    Page,           // GET path naming "default.htm", or "/"
    RawPicture,     // GET exactly "/camera1.jpg" .. "/camera16.jpg"
    NotFound,       // any other GET path
    Login,          // POST, any path
    Unsupported,    // any other method
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Other;
    std::string path;
    std::string body;     // POST only
    std::string session;  // value of the "kvsession" cookie, empty when none was sent
    RequestKind kind = RequestKind::Unsupported;
    int camera = 0;  // picture 1..16 the query or raw path names; 0 for none
    // Query credentials: "u=" and "p=" right after a "?" or "&".
    bool hasCredentials = false;
    std::string user;
    std::string password;
};

namespace http {
constexpr int kReadTimeoutSecs = 10;  // each wait of a read
constexpr int kMaxLine = 1024;        // request and header lines: at most 1023 bytes are looked at
constexpr int kMaxHeaderLines = 100;
constexpr int kMaxBody = 1000;
constexpr std::string_view kSessionCookie = "kvsession";

// Method before the first blank, path between the first and the second blank. False when either
// blank is missing.
bool SplitRequestLine(std::string_view line, std::string& method, std::string& path);
// The value of `key` in a login body: from 5 characters after the key's first occurrence up to
// the next "&"; empty when no "&" follows. None when the key does not occur.
std::optional<std::string> FormValue(std::string_view body, std::string_view key);
// Fills kind, camera and the query credentials from method and path.
void ClassifyRequest(HttpRequest& request);
// Reads the request line, the header lines up to the blank line and a POST's body. False for a
// request that is answered by closing (malformed line, too many header lines, bad length);
// socket failures and time-outs throw CSimpleBlockSocketException.
bool ReadHttpRequest(CSimpleHttpBlockSocket& socket, HttpRequest& request);
}  // namespace http
