/*
 * Turns the raw text of a request into the fields of HttpRequest. The reader calls
 * SplitRequestLine and MethodOf for the first line, then TakeHeaderLine for the header lines, and
 * ClassifyRequest once the request is complete, since that needs the final method and path.
 * FormValue is separate: the authorisation stage uses it to look into a login body. The functions
 * keep no state of their own, so what they learn goes into the request or the out parameters.
 */
#include "netserver/http/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/net/FormEncoding.h"

namespace http {
namespace {
bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts are needed because tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Line ends are cut at the back only, as header lines arrive with their "\r\n" still on.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool Contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// First "<key>=" that follows a "?" or "&"; npos when none.
size_t FindQueryKey(std::string_view path, char key) {
    // Starting at 1 lets path[i - 1] be read, and makes a found index at least 1, which
    // ClassifyQuery relies on when it subtracts 1.
    for (size_t i = 1; i + 1 < path.size(); ++i)
        if (path[i] == key && path[i + 1] == '=' && (path[i - 1] == '?' || path[i - 1] == '&')) return i;
    return std::string_view::npos;
}

// Picture number named in `text`: "camera2" .. "camera16" first, then "camera1"; 0 for none.
int NamedCamera(std::string_view text) {
    for (int k = 2; k <= 16; ++k)
        if (Contains(text, "camera" + std::to_string(k))) return k;
    // "camera1" is tried last because it is also the beginning of "camera10" to "camera16":
    // "camera12" must give 12, not 1.
    return Contains(text, "camera1") ? 1 : 0;
}

int RawPictureNumber(std::string_view path) {
    for (int k = 1; k <= 16; ++k)
        if (path == "/camera" + std::to_string(k) + ".jpg") return k;
    return 0;
}

void ClassifyQuery(HttpRequest& r) {
    std::string_view path = r.path;
    size_t u = FindQueryKey(path, 'u');
    size_t p = FindQueryKey(path, 'p');
    // What the query asks for is read before its credentials, so a user name or password
    // cannot change it.
    std::string_view asked =
        path.substr(0, std::min(u, p) == std::string_view::npos ? path.size() : std::min(u, p) - 1);
    r.hasCredentials = u != std::string_view::npos && p != std::string_view::npos;
    if (r.hasCredentials) {
        // For "/clientlist?u=ab&p=cd", u is 12 and p is 17: the user name starts at 14 and is 17 -
        // 1 - 14 = 2 characters long, and the text asked for is the first 11 characters. With "p="
        // ahead of "u=" the user name stays empty.
        r.user = p > u ? FormDecode(path.substr(u + 2, p - 1 - (u + 2))) : std::string();
        // The password runs to the end of the path, so it may hold a bare "&", and whatever
        // follows "p=" belongs to it.
        r.password = FormDecode(path.substr(p + 2));
    }
    r.camera = NamedCamera(asked);
    if (Contains(asked, "clientlist"))
        r.kind = RequestKind::CameraList;
    else if (Contains(asked, "client") && Contains(asked, "img"))
        r.kind = RequestKind::ClientPicture;
    else
        r.kind = RequestKind::OtherQuery;
}

std::string SessionFromCookie(std::string_view value) {
    while (!value.empty()) {
        size_t end = value.find(';');
        std::string_view pair = Trim(value.substr(0, end));
        size_t eq = pair.find('=');
        // A cookie of this name with an empty value ends the search too, giving the same result as
        // no cookie.
        if (eq != std::string_view::npos && pair.substr(0, eq) == kSessionCookie)
            return std::string(Trim(pair.substr(eq + 1)));
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    return {};
}

// Content-Length as 0..kMaxBody; -1 when it is anything else.
int BodyLength(std::string_view value) {
    value = Trim(value);
    int n = -1;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The end check refuses trailing text such as "12abc", and ec covers both missing digits and a
    // number too large for int. The value was trimmed first because from_chars skips no blanks.
    if (ec != std::errc() || end != value.data() + value.size() || n < 0 || n > kMaxBody) return -1;
    return n;
}
}  // namespace

bool SplitRequestLine(std::string_view line, std::string& method, std::string& path) {
    size_t first = line.find(' ');
    if (first == std::string_view::npos) return false;
    size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos) return false;
    method = std::string(line.substr(0, first));
    path = std::string(line.substr(first + 1, second - first - 1));
    return true;
}

std::optional<std::string> FormValue(std::string_view body, std::string_view key) {
    // The key is a field's name, never text inside another field's value ("user=bypass&pass=").
    size_t at = 0;
    for (;; ++at) {
        at = body.find(key, at);
        if (at == std::string_view::npos) return std::nullopt;
        const size_t after = at + key.size();
        // Both sides are tested, so "user" matches neither inside "xuser=" nor at the start of
        // "username=". A failed match moves on by one character and searches again.
        if ((at == 0 || body[at - 1] == '&') && after < body.size() && body[after] == '=') break;
    }
    size_t start = at + key.size() + 1;
    size_t amp = body.find('&', start);
    // A body of just "type=auth" therefore yields an empty type, which Authorize closes;
    // "type=auth&" yields "auth".
    if (amp == std::string_view::npos) return std::string();
    return FormDecode(body.substr(start, amp - start));
}

// The order of the tests decides: "/custom" must match the whole path, so "/custom?x" is a query,
// and "/default.htm?x" is a query rather than a page. The raw picture test stores its result in
// camera, which stays 0 when the path is not found.
void ClassifyRequest(HttpRequest& r) {
    std::string_view path = r.path;
    if (r.method == HttpMethod::Post)
        r.kind = RequestKind::Login;
    else if (r.method != HttpMethod::Get)
        r.kind = RequestKind::Unsupported;
    else if (EqualsNoCase(path, "/custom"))
        r.kind = RequestKind::Custom;
    else if (Contains(path, "?"))
        ClassifyQuery(r);
    else if (Contains(path, "default.htm") || path == "/")
        r.kind = RequestKind::Page;
    else if ((r.camera = RawPictureNumber(path)) != 0)
        r.kind = RequestKind::RawPicture;
    else
        r.kind = RequestKind::NotFound;
}

HttpMethod MethodOf(std::string_view method) {
    return EqualsNoCase(method, "GET")    ? HttpMethod::Get
           : EqualsNoCase(method, "POST") ? HttpMethod::Post
                                          : HttpMethod::Other;
}

bool TakeHeaderLine(std::string_view text, HttpRequest& r, int& contentLength) {
    size_t colon = text.find(':');
    // A line without a colon is skipped, not refused.
    if (colon == std::string_view::npos) return true;
    std::string_view name = Trim(text.substr(0, colon));
    std::string_view value = text.substr(colon + 1);
    if (EqualsNoCase(name, "Content-Length")) {
        contentLength = BodyLength(value);
        return contentLength >= 0;
    }
    // The first non-empty session is kept; later Cookie headers cannot replace it.
    if (EqualsNoCase(name, "Cookie") && r.session.empty()) r.session = SessionFromCookie(Trim(value));
    return true;
}
}  // namespace http
