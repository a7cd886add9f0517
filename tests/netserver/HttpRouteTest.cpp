/*
 * Checks which answer a request gets, without a server, a socket or a file on disk. A request is
 * built and classified, Authorize judges it against the settings and the session, and Route turns
 * both into an AnswerPlan: a text, a file name, a 404, a welcome or a plain close. The plan only
 * names a file and says what to do if it is missing; nothing is opened here. Tables cover the
 * normal answers and those given when credentials were not compared, and the last tests look at
 * missing files and the camera list.
 */
#include <gtest/gtest.h>

#include "netserver/http/HttpAuthorizer.h"
#include "netserver/http/HttpRouter.h"

namespace {
using Kind = AnswerPlan::Kind;

// The two camera counts differ on purpose: the list must stop at 2, while a picture of camera 3
// can still be asked for by name.
WebServerSettings Base() {
    WebServerSettings s;
    s.homeDir = "/home";
    s.user = "bob";
    s.password = "pw";
    s.availableCameras = 3;
    s.monitoredCameras = 2;
    return s;
}

// Settings variants the cases name.
enum Variant { Open, Auth, AuthKey, KeyOnly, NoClient, NoBrowser, NoTools };

WebServerSettings Make(Variant setup) {
    WebServerSettings s = Base();
    // Authorisation and key are switched separately, because scrambling needs both; KeyOnly is
    // there to show that a key alone changes nothing.
    s.authorization = setup == Auth || setup == AuthKey;
    s.hasKey = setup == AuthKey || setup == KeyOnly;
    s.allowClient = setup != NoClient && setup != NoTools;
    s.allowBrowser = setup != NoBrowser && setup != NoTools;
    return s;
}

HttpRequest Request(HttpMethod method, const std::string& path, const std::string& body) {
    HttpRequest r;
    r.method = method;
    r.path = path;
    r.body = body;
    // Authorize and Route work from the kind, camera and credentials set here, so a request must
    // be classified before it reaches them.
    http::ClassifyRequest(r);
    return r;
}

TEST(HttpRoute, EveryRequestGetsItsAnswer) {
    // Whether the client or browser is allowed at all is decided before credentials are asked for.
    // The login rows show three ways to fail: no "type" field gives a 404, another type closes the
    // connection, and a password without its closing "&" reads as empty and leads to
    // auth_again.htm.
    struct Case {
        Variant setup;
        HttpMethod method;
        std::string path;
        std::string body;
        // Stands for a valid login session. It opens pages and pictures to a browser; the remote
        // viewer sends its credentials with each request instead.
        bool session;
        Kind kind;
        // The text for RawText and the file name for File and RawFile; for the other kinds it is
        // not compared.
        std::string textOrFile;
        // True in a single row: a remote viewer's picture of camera 2 with authorisation on and a
        // key set. Camera 1 under the same settings, camera 2 with the key alone, and camera 2 in
        // a browser all stay plain.
        bool scramble = false;
    } cases[] = {
        // the remote viewer's camera list
        {Open, HttpMethod::Get, "/clientlist?camera", "", false, Kind::RawText,
         "no=2?1=camera1.jpg?2=camera2.jpg"},
        {NoClient, HttpMethod::Get, "/clientlist?camera", "", false, Kind::RawText,
         "Error:only available for web browser request."},
        {NoTools, HttpMethod::Get, "/clientlist?camera", "", false, Kind::RawText,
         "Error:only available for web browser request."},
        {Auth, HttpMethod::Get, "/clientlist?camera", "", false, Kind::RawText,
         "Error:Require user name and password."},
        {Auth, HttpMethod::Get, "/clientlist?camera?u=bob?p=PW", "", false, Kind::RawText,
         "Error:Incorrect user name or password.Failed to pass authorization."},
        {Auth, HttpMethod::Get, "/clientlist?camera?u=bob?p=pw", "", false, Kind::RawText,
         "no=2?1=camera1.jpg?2=camera2.jpg"},
        // the remote viewer's pictures
        {NoClient, HttpMethod::Get, "/client?img=camera2.jpg", "", false, Kind::RawText,
         "only for web browser,not accept client"},
        {Auth, HttpMethod::Get, "/client?img=camera2.jpg?u=bob", "", false, Kind::RawText,
         "Error:Require the user name and password."},
        {Auth, HttpMethod::Get, "/client?img=camera2.jpg?u=bo?p=pw", "", false, Kind::RawText,
         "Error:Incorrect user name or password.Failed to pass authorization."},
        {Open, HttpMethod::Get, "/client?img=camera12.jpg", "", false, Kind::File, "camera12.jpg"},
        {AuthKey, HttpMethod::Get, "/client?img=camera2.jpg?u=bob?p=pw", "", false, Kind::File, "camera2.jpg",
         true},
        {AuthKey, HttpMethod::Get, "/client?img=camera1.jpg?u=bob?p=pw", "", false, Kind::File,
         "camera1.jpg"},
        {KeyOnly, HttpMethod::Get, "/client?img=camera2.jpg", "", false, Kind::File, "camera2.jpg"},
        {Open, HttpMethod::Get, "/client?img=none.jpg", "", false, Kind::Close, ""},
        // a browser's picture queries: a session is needed while authorisation is on
        {NoBrowser, HttpMethod::Get, "/camera1.jpg?7", "", false, Kind::RawText,
         "Error:only for remote client,not accept web browser request"},
        {Open, HttpMethod::Get, "/camera1.jpg?7", "", false, Kind::File, "camera1.jpg"},
        {Auth, HttpMethod::Get, "/client?camera2", "", false, Kind::Close, ""},
        {AuthKey, HttpMethod::Get, "/camera2.jpg?7", "", true, Kind::File, "camera2.jpg"},  // never scrambled
        {Open, HttpMethod::Get, "/x?y", "", false, Kind::Close, ""},
        // pages and raw pictures
        {Open, HttpMethod::Get, "/camera3.jpg", "", false, Kind::RawFile, "camera3.jpg"},
        {Auth, HttpMethod::Get, "/camera3.jpg", "", false, Kind::NotFound, ""},
        {Auth, HttpMethod::Get, "/camera3.jpg", "", true, Kind::RawFile, "camera3.jpg"},
        {NoBrowser, HttpMethod::Get, "/camera3.jpg", "", false, Kind::NotFound, ""},
        {Open, HttpMethod::Get, "/", "", false, Kind::File, "/"},
        {NoBrowser, HttpMethod::Get, "/default.htm", "", false, Kind::NotFound, ""},
        {Open, HttpMethod::Get, "/custom", "", false, Kind::Welcome, ""},
        {Open, HttpMethod::Get, "/Default.htm", "", false, Kind::NotFound, ""},
        {Open, HttpMethod::Other, "/", "", false, Kind::Close, ""},
        // the login form
        {Auth, HttpMethod::Post, "/", "user=bob&pass=pw&", false, Kind::NotFound, ""},
        {Auth, HttpMethod::Post, "/", "type=other&user=bob&pass=pw&", false, Kind::Close, ""},
        {Auth, HttpMethod::Post, "/", "type=auth&user=bob&pass=pw&", false, Kind::File, "default.htm"},
        {Auth, HttpMethod::Post, "/", "type=auth&user=bob&pass=pw", false, Kind::File, "auth_again.htm"},
        {NoBrowser, HttpMethod::Post, "/", "type=auth&user=bob&pass=pw&", false, Kind::NotFound, ""},
    };
    for (const Case& c : cases) {
        WebServerSettings s = Make(c.setup);
        const HttpRequest r = Request(c.method, c.path, c.body);
        // The order is fixed: Route takes the finished verdict and gets neither the session nor a
        // say in the credentials.
        AnswerPlan plan = Route(r, s, Authorize(r, s, c.session));
        std::string what = std::to_string(c.setup) + " " + c.path + " " + c.body;
        EXPECT_EQ(plan.kind, c.kind) << what;
        if (plan.kind == Kind::RawText) {
            EXPECT_EQ(plan.text, c.textOrFile) << what;
        }
        if (plan.kind == Kind::File || plan.kind == Kind::RawFile) {
            EXPECT_EQ(plan.fileName, c.textOrFile) << what;
        }
        // Checked for every kind, so that a page or a text marked for scrambling would fail too.
        EXPECT_EQ(plan.scramble, c.scramble) << what;
    }
}

// Credentials the throttle let through unjudged, right or wrong: the answer asks to try later and
// never says they are wrong (the viewer shows a text holding "Error:" and keeps its list); requests
// refused before any comparison keep their texts.
TEST(HttpRoute, CredentialsNotComparedAreToldToTryLaterNeverThatTheyAreWrong) {
    const std::string wrong = "Error:Incorrect user name or password.Failed to pass authorization.";
    // Right and wrong credentials come in pairs with the same expected answer; if the two
    // differed, a client could learn which password is right while the throttle holds. The last
    // rows are settled without credentials: client access is off, authorisation is off, or the
    // form is no login.
    struct Case {
        Variant setup;
        HttpMethod method;
        std::string path;
        std::string body;
        Kind kind;
        std::string textOrFile;
    } cases[] = {
        {Auth, HttpMethod::Get, "/clientlist?camera?u=bob?p=pw", "", Kind::RawText, kTryLaterText},
        {Auth, HttpMethod::Get, "/clientlist?camera?u=bob?p=PW", "", Kind::RawText, kTryLaterText},
        {AuthKey, HttpMethod::Get, "/client?img=camera2.jpg?u=bob?p=pw", "", Kind::RawText, kTryLaterText},
        {Auth, HttpMethod::Get, "/client?img=camera2.jpg?u=bo?p=pw", "", Kind::RawText, kTryLaterText},
        {Auth, HttpMethod::Post, "/", "type=auth&user=bob&pass=pw&", Kind::File, "auth_busy.htm"},
        {Auth, HttpMethod::Post, "/", "type=auth&user=bob&pass=x&", Kind::File, "auth_busy.htm"},
        {Auth, HttpMethod::Get, "/clientlist?camera", "", Kind::RawText,
         "Error:Require user name and password."},
        {NoClient, HttpMethod::Get, "/clientlist?camera?u=bob?p=pw", "", Kind::RawText,
         "Error:only available for web browser request."},
        {Open, HttpMethod::Get, "/clientlist?camera?u=bob?p=x", "", Kind::RawText,
         "no=2?1=camera1.jpg?2=camera2.jpg"},
        {Auth, HttpMethod::Post, "/", "type=other&user=bob&pass=pw&", Kind::Close, ""},
    };
    for (const Case& c : cases) {
        WebServerSettings s = Make(c.setup);
        const HttpRequest r = Request(c.method, c.path, c.body);
        // The last argument says that the credentials may not be compared. The other tests leave
        // it out and do get a verdict, so comparing is the default.
        const Authorization auth = Authorize(r, s, false, false);
        const AnswerPlan plan = Route(r, s, auth);
        const std::string what = std::to_string(c.setup) + " " + c.path + " " + c.body;
        // None of the three may be set: "not compared" is a state of its own, neither right nor
        // wrong.
        EXPECT_FALSE(auth.credentialsWrong || auth.credentialsRight || auth.loginAccepted) << what;
        EXPECT_EQ(plan.kind, c.kind) << what;
        // A Close plan has no file name, which matches the empty string in its row.
        EXPECT_EQ(plan.kind == Kind::RawText ? plan.text : plan.fileName, c.textOrFile) << what;
        EXPECT_NE(plan.text, wrong) << what;
        EXPECT_NE(plan.fileName, "auth_again.htm") << what;
        // Even the right password opens no session here, or the login would succeed behind the
        // busy page.
        EXPECT_FALSE(plan.newSession) << what;
    }
    // The viewer takes the text as a refusal it shows, never as a camera list.
    EXPECT_EQ(std::string(kTryLaterText).rfind("Error:", 0), 0u);
}

TEST(HttpRoute, PagesAndPicturesSayWhatAMissingFileGets) {
    WebServerSettings open = Make(Open), auth = Make(Auth);
    // There is never a session in this test, so only settings and credentials decide.
    auto plan = [](const WebServerSettings& s, HttpMethod m, const std::string& path,
                   const std::string& body) {
        const HttpRequest r = Request(m, path, body);
        return Route(r, s, Authorize(r, s, false));
    };
    AnswerPlan page = plan(open, HttpMethod::Get, "/", "");
    EXPECT_TRUE(page.authorized);
    // A missing page gets the 404, whereas a missing picture for the viewer closes the connection,
    // as checked below. HttpHostileTest sees the same difference over a real connection.
    EXPECT_EQ(page.whenMissing, Kind::NotFound);
    EXPECT_FALSE(plan(auth, HttpMethod::Get, "/", "").authorized);  // the login page instead
    EXPECT_EQ(plan(open, HttpMethod::Get, "/client?img=camera2.jpg", "").whenMissing, Kind::Close);
    // The accepted form is the one request here that must start a session; without newSession the
    // browser would be asked to log in again on its next request.
    AnswerPlan login = plan(auth, HttpMethod::Post, "/", "type=auth&user=bob&pass=pw&");
    EXPECT_TRUE(login.authorized);
    EXPECT_TRUE(login.newSession);
    EXPECT_EQ(login.whenMissing, Kind::NotFound);
    // A wrong password still plans a file, the page that asks again, but if that file is missing
    // the connection is closed instead of answered with a 404.
    AnswerPlan again = plan(auth, HttpMethod::Post, "/", "type=auth&user=bob&pass=x&");
    EXPECT_FALSE(again.newSession);
    EXPECT_EQ(again.whenMissing, Kind::Close);
}

// The smaller of the two counts wins, and a negative one counts as zero: 3 and 2 give two entries,
// 1 and 4 give one, -1 and 2 give "no=0" with no entry behind it.
TEST(HttpRoute, TheCameraListCountsAvailableCamerasUpToThePublishedOnes) {
    struct Case {
        int available, monitored;
        std::string text;
    } cases[] = {
        {3, 2, "no=2?1=camera1.jpg?2=camera2.jpg"},
        {1, 4, "no=1?1=camera1.jpg"},
        {0, 3, "no=0"},
        {5, 0, "no=0"},
        {-1, 2, "no=0"},
    };
    for (const Case& c : cases) {
        WebServerSettings s;
        s.availableCameras = c.available;
        s.monitoredCameras = c.monitored;
        EXPECT_EQ(CameraListText(s), c.text);
    }
    WebServerSettings many;
    // Both counts lie above 16, so only the fixed upper limit can end the list.
    many.availableCameras = many.monitoredCameras = 40;
    std::string text = CameraListText(many);
    // "?16=camera16.jpg" is 16 characters long, so finding it at size - 16 means that the list
    // ends there and no camera 17 follows.
    EXPECT_EQ(text.rfind("?16=camera16.jpg"), text.size() - 16);
}
}  // namespace
