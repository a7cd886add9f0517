// The home folder's pages: which template becomes "default.htm", the login pages, failures, and
// the installed templates themselves in a real browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "HttpTestServer.h"
#include "netserver/web/WebPages.h"
#include "platform/media/Jpeg.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace {

// A template folder whose every page holds its own name, so a copy tells which one it was.
class WebPages : public ::testing::Test {
protected:
    void SetUp() override {
        root = temp.Path();
        templates = root / "sysdata";
        home = root / "home";
        fs::create_directories(templates);
        fs::create_directories(home);
        for (int n = 1; n <= 16; ++n)
            for (int w = 1; w <= 6; ++w)
                Write(templates / WebPageTemplateName(n, w), WebPageTemplateName(n, w));
        Write(templates / "auth_first.htm", "first");
        Write(templates / "auth_again.htm", "again");
        Write(templates / "auth_busy.htm", "busy");
    }

    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    bool Copy(int cameras, int way, bool authorization, std::string* error = nullptr) {
        return CopyWebPages(templates.string(), home.string(), cameras, way, authorization, error);
    }
    std::set<std::string> HomeNames() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(home)) names.insert(e.path().filename().string());
        return names;
    }

    TempFolder temp{"kv-webpages"};
    fs::path root, templates, home;
};

TEST_F(WebPages, DefaultPageComesFromTheTemplateOfCountAndWay) {
    struct Case {
        int cameras, way;
        const char* templateName;
    };
    const Case cases[] = {
        {1, 1, "camera1-1.htm"},   {2, 1, "camera2-1.htm"},  {16, 6, "camera16-6.htm"},
        {0, 2, "camera1-2.htm"},  // no published camera still gives a page
        {17, 3, "camera16-3.htm"}, {-4, 4, "camera1-4.htm"}, {3, 0, "camera3-1.htm"},
        {3, 7, "camera3-1.htm"},   {3, -1, "camera3-1.htm"},  // unknown way: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cameras) + " cameras, way " + std::to_string(c.way));
        ASSERT_TRUE(Copy(c.cameras, c.way, false));
        EXPECT_EQ(ReadText(home / "default.htm"), c.templateName);
    }
    EXPECT_EQ(HomeNames(), std::set<std::string>{"default.htm"});  // no temporary file left behind
}

TEST_F(WebPages, LoginPagesFollowAuthorisationAndAreNeverRemoved) {
    ASSERT_TRUE(Copy(1, 1, true));
    EXPECT_EQ(ReadText(home / "auth_first.htm"), "first");
    EXPECT_EQ(ReadText(home / "auth_again.htm"), "again");
    EXPECT_EQ(ReadText(home / "auth_busy.htm"), "busy");

    // With authorisation off the login pages are left as they are.
    Write(templates / "auth_first.htm", "first, edited");
    ASSERT_TRUE(Copy(2, 1, false));
    EXPECT_EQ(ReadText(home / "auth_first.htm"), "first");
    EXPECT_EQ(ReadText(home / "default.htm"), "camera2-1.htm");
}

TEST_F(WebPages, AMissingTemplateFailsAndKeepsThePageServed) {
    ASSERT_TRUE(Copy(1, 1, false));
    fs::remove(templates / "camera2-1.htm");
    std::string error;
    EXPECT_FALSE(Copy(2, 1, false, &error));
    EXPECT_NE(error.find("camera2-1.htm"), std::string::npos) << error;
    EXPECT_EQ(ReadText(home / "default.htm"), "camera1-1.htm");  // whole, not truncated

    fs::remove(templates / "auth_again.htm");
    EXPECT_FALSE(Copy(1, 1, true));
    // A folder in a template's place is no page either.
    fs::create_directory(templates / "auth_again.htm");
    EXPECT_FALSE(Copy(1, 1, true));
    EXPECT_EQ(HomeNames(), (std::set<std::string>{"auth_first.htm", "default.htm"}));
}

TEST_F(WebPages, AHomeFolderThatCannotTakeThePagesFails) {
    std::string error;
    EXPECT_FALSE(CopyWebPages(templates.string(), "", 1, 1, false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(CopyWebPages(templates.string(), (root / "missing").string(), 1, 1, false, &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// The templates staged beside the programs: every page shows exactly its number of cameras, each
// through a picture path with a fresh counter.
TEST(WebPageTemplates, EveryInstalledPageShowsItsCameras) {
    const fs::path sysdata = fs::path(KV_BIN_DIR) / "sysdata";
    ASSERT_TRUE(fs::exists(sysdata / "auth_first.htm"));
    ASSERT_TRUE(fs::exists(sysdata / "auth_again.htm"));
    ASSERT_TRUE(fs::exists(sysdata / "auth_busy.htm"));
    const std::regex picture(R"(src="camera(\d+)\.jpg\?)");
    for (int n = 1; n <= 16; ++n) {
        for (int w = 1; w <= 6; ++w) {
            SCOPED_TRACE(WebPageTemplateName(n, w));
            const std::string page = ReadText(sysdata / WebPageTemplateName(n, w));
            ASSERT_FALSE(page.empty());
            std::vector<int> shown;
            for (std::sregex_iterator it(page.begin(), page.end(), picture), end; it != end; ++it)
                shown.push_back(std::stoi((*it)[1]));
            std::vector<int> want(static_cast<size_t>(n));
            for (int k = 1; k <= n; ++k) want[static_cast<size_t>(k - 1)] = k;
            EXPECT_EQ(shown, want);
            EXPECT_NE(page.find("\"camera\" + k + \".jpg?\" + counter"), std::string::npos);
            EXPECT_EQ(page.find('@'), std::string::npos);  // every placeholder filled
        }
    }
}

// A page of the home folder that drives the real login page (with "#busy", a copy of the
// try-later page) in a frame of the same origin: fills it in, submits it and reports what the
// cameras page then shows. Its name is served because it contains "default.htm" (as
// "...auth_first.htm" while authorisation is on).
const char* const kLoginDriver = R"(<!DOCTYPE html><html><head><title>waiting</title></head><body>
<iframe id="f"></iframe>
<script>
var password = location.hash === "#wrong" ? "nope" : "pw";
var f = document.getElementById("f");
f.src = location.hash === "#busy" ? "busydefault.htm" : "default.htm";
f.onload = function () {
  var doc = f.contentDocument;
  var form = doc.forms[0];
  if (form && !doc.querySelector(".error")) {
    form.elements.user.value = "bob";
    form.elements.pass.value = password;
    form.submit();
    return;
  }
  if (form) { document.title = "login again"; return; }
  var poll = setInterval(function () {
    var img = doc.querySelector("img");
    if (img && img.naturalWidth > 0) { document.title = "shown " + img.naturalWidth; clearInterval(poll); }
  }, 100);
};
</script></body></html>)";

TEST(WebPageTemplates, TheLoginPageLogsInAndTheCamerasPageShowsThePicture) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    const fs::path sysdata = fs::path(KV_BIN_DIR) / "sysdata";
    HttpTestServer m;
    ASSERT_TRUE(CopyWebPages(sysdata.string(), m.Home().string(), 1, 1, true));
    m.WriteHome("loginauth_first.htm", kLoginDriver);
    fs::copy_file(sysdata / "auth_busy.htm", m.Home() / "busyauth_first.htm");
    // A 48 x 32 picture made by the JPEG codec of the program.
    Frame frame(48, 32);
    for (size_t i = 0; i < frame.data.size(); ++i) frame.data[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(SaveJpegFile((m.Home() / "camera1.jpg").string(), frame, 90));
    WebServerSettings s;
    s.authorization = true;
    s.user = "bob";
    s.password = "pw";
    ASSERT_TRUE(m.Start(s));

    const std::string script = std::string(KV_SOURCE_DIR) + "/tests/peers/chromium-dump-dom.sh";
    std::string dom = RunCapture(script + " '" + m.Url("/logindefault.htm") + "'");
    EXPECT_NE(dom.find("<title>shown 48</title>"), std::string::npos) << dom;
    dom = RunCapture(script + " '" + m.Url("/logindefault.htm#wrong") + "'");
    EXPECT_NE(dom.find("<title>login again</title>"), std::string::npos) << dom;
    // The page that asks to try later logs in the same way.
    dom = RunCapture(script + " '" + m.Url("/logindefault.htm#busy") + "'");
    EXPECT_NE(dom.find("<title>shown 48</title>"), std::string::npos) << dom;
}
}  // namespace
