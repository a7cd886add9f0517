/*
 * Checks how the viewer builds the address of the camera list, turns the answer into picture
 * entries and keeps its old list when a request fails. The first tests work on strings alone. The
 * others send requests over loopback to a real server, a scripted one, a closed port or a socket
 * that never answers. An entry is a bar followed by a full picture address, and some tests pass
 * the entries on to FetchPicture, which shows that listing and fetching agree on how names and
 * credentials are encoded.
 */
#include <gtest/gtest.h>

#include "netserver/http/HttpAuthorizer.h"
#include "platform/net/FormEncoding.h"
#include "tests/netserver/HttpTestServer.h"
#include "tests/viewer/ScriptedServer.h"
#include "viewer/CameraList.h"
#include "viewer/PictureFetch.h"

using kelview::CameraListAnswer;
using kelview::ParseCameraList;
using kelview::ServerLogin;
using Kind = CameraListAnswer::Kind;

namespace {
// Differs from kLogin only in the login flag. It carries the same user and password, so addresses
// without them show that the flag alone leaves them out.
const ServerLogin kPlain{"10.1.2.3", "8099", "false", "bob", "pw"};
const ServerLogin kLogin{"10.1.2.3", "8099", "true", "bob", "pw"};

std::string Entry(const std::string& picture) {
    return "|http://10.1.2.3:8099/client?img=" + picture;
}

TEST(CameraListUrl, CredentialsOnlyForTheExactTrue) {
    EXPECT_EQ(kelview::CameraListUrl(kPlain), "http://10.1.2.3:8099/clientlist?camera");
    EXPECT_EQ(kelview::CameraListUrl(kLogin), "http://10.1.2.3:8099/clientlist?camera?u=bob?p=pw");
    // The flag is compared as text and by case; each of these values means no login.
    for (const char* flag : {"True", "TRUE", "1", ""}) {
        ServerLogin s = kLogin;
        s.login = flag;
        EXPECT_EQ(kelview::CameraListUrl(s), "http://10.1.2.3:8099/clientlist?camera") << flag;
    }
    // With login on, an empty password still sends its "?p=" part instead of dropping it.
    ServerLogin noPassword = kLogin;
    noPassword.password = "";
    EXPECT_EQ(kelview::CameraEntry(noPassword, "camera2.jpg"),
              "|http://10.1.2.3:8099/client?img=camera2.jpg?u=bob?p=");
}

TEST(ParseCameraList, Answers) {
    struct Case {
        const char* name;
        std::string answer;
        Kind kind;
        std::vector<std::string> entries;
    };
    // The count limits which numbers are looked up, not how many items must exist. With "no=3" and
    // items 1, 3 and 4, number 2 is skipped and 4 lies beyond the count, leaving cameras 1 and 3.
    // An answer that yields no item is Unchanged, so "no=0" does not stand for an empty list, and
    // "Error:" makes the answer Refused even behind valid items.
    const std::vector<Case> cases = {
        {"two cameras",
         "no=2?1=camera1.jpg?2=camera2.jpg",
         Kind::List,
         {Entry("camera1.jpg"), Entry("camera2.jpg")}},
        {"nothing published", "no=0", Kind::Unchanged, {}},
        {"empty answer", "", Kind::Unchanged, {}},
        {"no count", "hello?1=camera1.jpg", Kind::Unchanged, {}},
        {"count without items", "no=3", Kind::Unchanged, {}},
        {"refusal", "Error:Incorrect user name or password.Failed to pass authorization.", Kind::Refused, {}},
        {"refusal unjudged", kTryLaterText, Kind::Refused, {}},  // shown, never taken as an empty list
        {"refusal after a list", "no=1?1=camera1.jpg Error:late", Kind::Refused, {}},
        {"count above the items",
         "no=5?1=camera1.jpg?2=camera2.jpg",
         Kind::List,
         {Entry("camera1.jpg"), Entry("camera2.jpg")}},
        {"a missing number",
         "no=3?1=camera1.jpg?3=camera3.jpg?4=camera4.jpg",
         Kind::List,
         {Entry("camera1.jpg"), Entry("camera3.jpg")}},
        // "1=" inside "11=" is not camera 1.
        {"two-digit numbers", "no=2?11=camera11.jpg?2=camera2.jpg", Kind::List, {Entry("camera2.jpg")}},
        {"empty picture name", "no=2?1=?2=camera2.jpg", Kind::List, {Entry(""), Entry("camera2.jpg")}},
    };
    for (const Case& c : cases) {
        CameraListAnswer a = ParseCameraList(c.answer, kPlain);
        EXPECT_EQ(a.kind, c.kind) << c.name;
        EXPECT_EQ(a.entries, c.entries) << c.name;
    }
}

TEST(ParseCameraList, CountIsCappedAtSixteen) {
    std::string answer = "no=20";
    // Builds twenty numbered items; 17 to 20 fall to the cap, and index 15 is camera 16 because
    // numbering starts at 1.
    for (int k = 1; k <= 20; ++k) answer += "?" + std::to_string(k) + "=camera" + std::to_string(k) + ".jpg";
    CameraListAnswer a = ParseCameraList(answer, kLogin);
    ASSERT_EQ(a.entries.size(), 16u);
    EXPECT_EQ(a.entries[15], Entry("camera16.jpg") + "?u=bob?p=pw");
}

// Against kelvane's own server, which answers the list with bare text and no header.
TEST(RequestCameraList, ReadsTheListOfARealServer) {
    HttpTestServer server;
    WebServerSettings s;
    // Three cameras are available but two are monitored, and the list has two entries.
    s.availableCameras = 3;
    s.monitoredCameras = 2;
    ASSERT_TRUE(server.Start(s));
    ServerLogin login{"127.0.0.1", std::to_string(server.Port()), "false", "", ""};
    // The old entry shows that success replaces the list rather than appending to it.
    std::vector<std::string> entries = {"old"};
    ASSERT_EQ(kelview::RequestCameraList(login, entries), 0);
    const std::string base = "|http://127.0.0.1:" + std::to_string(server.Port()) + "/client?img=";
    EXPECT_EQ(entries, (std::vector<std::string>{base + "camera1.jpg", base + "camera2.jpg"}));
}

TEST(RequestCameraList, RefusalAndUnreachableServerKeepTheList) {
    HttpTestServer server;
    WebServerSettings s;
    s.availableCameras = 1;
    s.monitoredCameras = 1;
    s.authorization = true;
    s.user = "bob";
    s.password = "right";
    ASSERT_TRUE(server.Start(s));
    std::vector<std::string> entries = {"old"};
    ServerLogin wrong{"127.0.0.1", std::to_string(server.Port()), "true", "bob", "wrong"};
    EXPECT_EQ(kelview::RequestCameraList(wrong, entries), -1);
    ServerLogin right = wrong;
    right.password = "right";
    EXPECT_EQ(kelview::RequestCameraList(right, entries), 0);
    EXPECT_EQ(entries.size(), 1u);

    // Set again because the successful login above replaced the list.
    entries = {"old"};
    // Port 0 lets the system pick a free port. Its number must be read before closing; afterwards
    // nothing listens there and the connection is refused.
    SocketFd closed = ListenTcp("127.0.0.1", 0, 1);
    const int port = LocalPort(closed.Get());
    closed.Close();
    ServerLogin nobody{"127.0.0.1", std::to_string(port), "false", "", ""};
    EXPECT_EQ(kelview::RequestCameraList(nobody, entries), -1);
    EXPECT_EQ(entries, std::vector<std::string>{"old"});
}

// A server that accepts and never answers: the request gives up instead of hanging.
TEST(RequestCameraList, StalledServerTimesOut) {
    // Nothing accepts here, but the kernel completes the connection within the backlog, so the
    // request gets as far as waiting for a reply and the 300 ms limit has to end it.
    SocketFd listener = ListenTcp("127.0.0.1", 0, 4);
    ServerLogin stalled{"127.0.0.1", std::to_string(LocalPort(listener.Get())), "false", "", ""};
    std::vector<std::string> entries = {"old"};
    EXPECT_EQ(kelview::RequestCameraList(stalled, entries, 300), -1);
    EXPECT_EQ(entries, std::vector<std::string>{"old"});
}

// kelvane's server decodes credentials as browsers encode them; kelview encodes what it sends, so
// every password logs in, those that did before (plain text, "?", "/") as well as those that did
// not (blank, "+", "%", "&", "=", "#", letters beyond ASCII).
TEST(RequestCameraList, LogsInWithEveryPassword) {
    const std::string picture = "picture bytes";
    // Several values imitate the protocol itself: "%41" must arrive as three characters and not as
    // "A", and "a&p=b" or "?u=x?p=y" must not be split into further parameters.
    const std::vector<std::pair<std::string, std::string>> logins = {
        {"bob", "pw"},      {"bob", ""},     {"bob", " "},       {"bob", "p4ss wörd"}, {"bob", "+"},
        {"bob", "a+b"},     {"bob", "%"},    {"bob", "100%"},    {"bob", "%41"},       {"bob", "&"},
        {"bob", "a&p=b"},   {"bob", "="},    {"bob", "se?cret"}, {"bob", "?u=x?p=y"},  {"bob", "#hash"},
        {"bob", "a/b:c@d"}, {"bob", "ü€漢"}, {"b ö+b&?", "pw"},  {"", "pw"},           {"bob", "\\"},
    };
    for (const auto& [user, password] : logins) {
        // A new server for each login, since the credentials are fixed by the settings given to
        // Start.
        HttpTestServer server;
        server.WriteHome("camera1.jpg", picture);
        WebServerSettings s;
        s.availableCameras = s.monitoredCameras = 1;
        s.authorization = true;
        s.user = user;
        s.password = password;
        ASSERT_TRUE(server.Start(s));
        const ServerLogin login{"127.0.0.1", std::to_string(server.Port()), "true", user, password};
        std::vector<std::string> entries;
        ASSERT_EQ(kelview::RequestCameraList(login, entries), 0) << user << " / " << password;
        ASSERT_EQ(entries.size(), 1u) << user << " / " << password;
        // The entry carries the encoded credentials, so this logs in a second time. An empty
        // result compares unequal to the text, so a failed fetch fails here too. The body is not
        // decoded, which is why it need not be a JPEG.
        EXPECT_EQ(kelview::FetchPicture(entries[0]), picture) << user << " / " << password;
    }
}

// Whatever name a station lists travels whole in the picture request: a blank, a NUL or a "#"
// neither ends the path nor the request line, and a long name is sent as long as it is.
TEST(RequestCameraList, EveryListedNameIsAskedForWhole) {
    // The explicit length 7 keeps the NUL and what follows; built from the bare literal, the
    // string would end after "x".
    const std::vector<std::string> names = {"a b.jpg", std::string("x\0y.jpg", 7), "c#1.jpg",
                                            std::string(6000, 'n'), "p&u=q.jpg"};
    ScriptedServer::Script script;
    script.list = "no=5";
    // Items are numbered from 1, giving "no=5?1=a b.jpg?2=" and so on.
    for (size_t k = 0; k < names.size(); ++k) script.list += "?" + std::to_string(k + 1) + "=" + names[k];
    script.reply = "HTTP/1.0 200 OK\r\n\r\npicture";
    ScriptedServer server(script);
    const ServerLogin login{"127.0.0.1", std::to_string(server.Port()), "true", "bob", "p w"};
    std::vector<std::string> entries;
    ASSERT_EQ(kelview::RequestCameraList(login, entries), 0);
    ASSERT_EQ(entries.size(), names.size());
    for (const std::string& entry : entries) EXPECT_EQ(kelview::FetchPicture(entry), "picture");

    std::vector<std::string> asked;
    for (const std::string& line : server.RequestLines()) {
        // The list request was recorded as well and is passed over.
        if (line.find("/client?img=") == std::string::npos) continue;
        // "GET /client?img=<name>?u=<user>?p=<password> HTTP/1.1", with no blank but the two.
        ASSERT_EQ(std::count(line.begin(), line.end(), ' '), 2) << line.substr(0, 80);
        // The name runs from behind "img=" to the first "?u=". The listed name "p&u=q.jpg"
        // contains "&u=" but not "?u=", so it cannot end the search early.
        const size_t start = line.find("img=") + 4, end = line.find("?u=");
        asked.push_back(FormDecode(line.substr(start, end - start)));
        EXPECT_EQ(line.substr(end, line.rfind(' ') - end), "?u=bob?p=p%20w");
    }
    // Both sides are sorted, so the order of the requests does not matter while a missing, doubled
    // or shortened name still shows.
    std::sort(asked.begin(), asked.end());
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(asked, sorted);
}
}  // namespace
