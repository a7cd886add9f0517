#pragma once
#include <optional>
#include <string>
#include <string_view>

// The parse stage of the web server: the pieces of a request and what it asks for. Pure text work
// (CHttpRequestReader reads the request off its connection); nothing here judges permissions.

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
    // Query credentials: "u=" and "p=" right after a "?" or "&", decoded as browsers encode them.
    bool hasCredentials = false;
    std::string user;
    std::string password;
};

namespace http {
constexpr int kReadTimeoutSecs = 10;  // each line of a request
constexpr int kMaxLine = 1024;        // the request line: at most 1023 bytes are looked at
constexpr int kMaxHeaderLine = 8192;  // a header line, line feed included: room for a browser's cookies
constexpr int kMaxHeaderLines = 100;
constexpr int kMaxBody = 1000;
constexpr std::string_view kSessionCookie = "kvsession";

// Method before the first blank, path between the first and the second blank. False when either
// blank is missing.
bool SplitRequestLine(std::string_view line, std::string& method, std::string& path);
// The value of `key` in a login body, decoded as browsers encode it: the first field named `key`
// ("key=" at the start or after "&"), its value up to the next "&"; empty when no "&" follows.
// None when no field has that name.
std::optional<std::string> FormValue(std::string_view body, std::string_view key);
// Fills kind, camera and the query credentials from method and path.
void ClassifyRequest(HttpRequest& request);
// GET and POST in any letter case; anything else is Other.
HttpMethod MethodOf(std::string_view method);
// Takes what the request needs from one header line: the Content-Length (0..kMaxBody, -1 while
// none was given) and the session cookie. False for a Content-Length that is anything else.
bool TakeHeaderLine(std::string_view line, HttpRequest& request, int& contentLength);
}  // namespace http
