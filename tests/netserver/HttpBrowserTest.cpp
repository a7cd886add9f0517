// A real browser against the server: headless Chromium loads the login page, submits its form and
// gets the cameras page with its pictures.
#include "HttpTestServer.h"

namespace {
const char* const kLoginPage = R"(<html><head><title>login</title></head><body>
<form id="login" method="post" action="/">
<input name="user"><input name="pass" type="password">
<input type="hidden" name="type" value="auth"><input type="hidden" name="end" value="">
</form>
<script>
window.onload = function() {
  if (location.hash !== "#go") return;
  var f = document.getElementById("login");
  f.user.value = "bob"; f.pass.value = "pw"; f.submit();
};
</script></body></html>)";

const char* const kCamerasPage = R"(<html><head><title>cameras</title></head><body>
<img id="pic" src="camera1.jpg?1" onload="document.title = 'cameras ' + this.naturalWidth">
</body></html>)";

// A 1x1 JPEG.
const unsigned char kJpeg[] = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00,
    0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07,
    0x07, 0x09, 0x09, 0x08, 0x0A, 0x0C, 0x14, 0x0D, 0x0C, 0x0B, 0x0B, 0x0C, 0x19, 0x12, 0x13, 0x0F, 0x14,
    0x1D, 0x1A, 0x1F, 0x1E, 0x1D, 0x1A, 0x1C, 0x1C, 0x20, 0x24, 0x2E, 0x27, 0x20, 0x22, 0x2C, 0x23, 0x1C,
    0x1C, 0x28, 0x37, 0x29, 0x2C, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1F, 0x27, 0x39, 0x3D, 0x38, 0x32, 0x3C,
    0x2E, 0x33, 0x34, 0x32, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00,
    0xFF, 0xC4, 0x00, 0x1F, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0xFF,
    0xC4, 0x00, 0xB5, 0x10, 0x00, 0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05, 0x05, 0x04, 0x04, 0x00,
    0x00, 0x01, 0x7D, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51,
    0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1,
    0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A,
    0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73,
    0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93,
    0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2,
    0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA,
    0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
    0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFF, 0xDA, 0x00, 0x08, 0x01,
    0x01, 0x00, 0x00, 0x3F, 0x00, 0xFB, 0xD3, 0xFF, 0xD9};

// The first time, sets three cookies of 1 000 bytes each and loads itself again: that request and
// its picture's carry a Cookie line of about 3 KB.
const char* const kCookiesPage = R"(<html><head><title>cookies</title></head><body><script>
if (document.cookie.indexOf("c0=") < 0) {
  for (var i = 0; i < 3; ++i) document.cookie = "c" + i + "=" + "x".repeat(1000) + "; path=/";
  location.reload();
} else {
  var pic = new Image();
  pic.onload = function() { document.title = "cameras " + this.naturalWidth; };
  pic.src = "camera1.jpg?1";
}
</script></body></html>)";

// The login page's form as the program's own login page lays it out, filled from the address's
// fragment ("#" + user + "|" + password, each percent-encoded) and submitted: the browser encodes
// the values as it does for a person typing them.
const char* const kTypedLoginPage = R"(<html><head><meta charset="utf-8"><title>login</title></head><body>
<form id="login" method="post" action="default.htm">
<input type="hidden" name="type" value="auth"><input name="user"><input name="pass" type="password">
<input type="hidden" name="end" value="1">
</form>
<script>
window.onload = function() {
  var parts = location.hash.substring(1).split("|");
  if (parts.length !== 2) return;
  var f = document.getElementById("login");
  f.user.value = decodeURIComponent(parts[0]); f.pass.value = decodeURIComponent(parts[1]); f.submit();
};
</script></body></html>)";

// Percent-encodes every byte for the address's fragment.
std::string Fragment(const std::string& text) {
    std::string out;
    char hex[4];
    for (unsigned char c : text) {
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += hex;
    }
    return out;
}

// The DOM of `url` in headless Chromium, once the page and any page it moves on to have settled.
std::string DumpDom(const std::string& url) {
    return RunCapture(std::string(KV_SOURCE_DIR) + "/tests/peers/chromium-dump-dom.sh '" + url + "'");
}

// The server with authorisation on for `user` and `password`: `loginPage` first, the cameras page
// with its picture once logged in.
void StartLoginSite(HttpTestServer& m, const char* loginPage, const std::string& user,
                    const std::string& password) {
    m.WriteHome("auth_first.htm", loginPage);
    m.WriteHome("auth_again.htm", "<html><head><title>login again</title></head></html>");
    m.WriteHome("default.htm", kCamerasPage);
    m.WriteHome("camera1.jpg", std::string(reinterpret_cast<const char*>(kJpeg), sizeof kJpeg));
    WebServerSettings s;
    s.authorization = true;
    s.user = user;
    s.password = password;
    ASSERT_TRUE(m.Start(s));
}

TEST(HttpBrowser, LoadsTheLoginPageAndLogsIn) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    HttpTestServer m;
    ASSERT_NO_FATAL_FAILURE(StartLoginSite(m, kLoginPage, "bob", "pw"));

    std::string first = DumpDom(m.Url("/default.htm"));
    EXPECT_NE(first.find("<title>login</title>"), std::string::npos) << first;

    std::string after = DumpDom(m.Url("/#go"));
    EXPECT_NE(after.find("<title>cameras 1</title>"), std::string::npos) << after;  // the picture decoded too
}

// A person types the right password, whatever it holds, and is let in.
TEST(HttpBrowser, LogsInWithEveryPassword) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    const std::pair<std::string, std::string> logins[] = {
        {"bob", "pw"}, {"bob", ""},  {"bob", "p4ss wörd"}, {"bob", "a+b"},  {"bob", "100%"},
        {"bob", "&"},  {"bob", "="}, {"bob", "x=1&y=2"},   {"bob", "ü€漢"}, {"b ö+b&=", "pw"},
    };
    for (const auto& [user, password] : logins) {
        HttpTestServer m;
        ASSERT_NO_FATAL_FAILURE(StartLoginSite(m, kTypedLoginPage, user, password));
        const std::string dom = DumpDom(m.Url("/#" + Fragment(user) + "|" + Fragment(password)));
        EXPECT_NE(dom.find("<title>cameras 1</title>"), std::string::npos)
            << user << " / " << password << "\n"
            << dom;
    }
}

TEST(HttpBrowser, PagesAreAnsweredWithTheSitesCookiesSent) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    HttpTestServer m;
    m.WriteHome("default.htm", kCookiesPage);
    m.WriteHome("camera1.jpg", std::string(reinterpret_cast<const char*>(kJpeg), sizeof kJpeg));
    ASSERT_TRUE(m.Start(WebServerSettings{}));

    std::string dom = DumpDom(m.Url("/default.htm"));
    EXPECT_NE(dom.find("<title>cameras 1</title>"), std::string::npos) << dom;
}
}  // namespace
