/*
 * Checks the three steps that turn text into a classified request: splitting the request line,
 * reading a field from a posted form, and deciding from method and path what is being asked for.
 * They are plain functions on strings, so no server or socket is needed. Classification fills in
 * the kind, camera number and credentials of a request whose method and path are already set, and
 * routing relies on those fields later.
 */
#include <gtest/gtest.h>

#include "netserver/http/HttpRequest.h"

namespace {
// The path is what stands between the first and second blank, and whatever follows the second is
// ignored. The method keeps its case, so "post" comes back as sent.
TEST(HttpRequest, SplitRequestLineNeedsTwoBlanks) {
    struct Case {
        std::string line;
        bool ok;
        std::string method, path;
    } cases[] = {
        {"GET /a?b HTTP/1.0\r\n", true, "GET", "/a?b"},
        {"post /x HTTP/1.1 trailing\r\n", true, "post", "/x"},
        {"GET /\r\n", false, "", ""},                     // no protocol version
        {"GET /" + std::string(90, 'a'), false, "", ""},  // cut before its second blank
        {"GET\r\n", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string method, path;
        EXPECT_EQ(http::SplitRequestLine(c.line, method, path), c.ok) << c.line;
        // After a failed split the two output strings are not looked at, so callers must not rely
        // on them.
        if (c.ok) {
            EXPECT_EQ(method, c.method);
            EXPECT_EQ(path, c.path);
        }
    }
}

// A missing field gives nullopt, while a field without a closing "&" is found but empty. Login
// depends on the difference: a form without "type" gets a 404, whereas one ending in "pass=pw"
// without "&" counts as a wrong password.
TEST(HttpRequest, FormValuesEndAtTheNextAmpersand) {
    const std::string body = "user=bob&pass=pw&type=auth&end=";
    EXPECT_EQ(http::FormValue(body, "user"), "bob");
    EXPECT_EQ(http::FormValue(body, "pass"), "pw");
    EXPECT_EQ(http::FormValue(body, "type"), "auth");
    EXPECT_EQ(http::FormValue("user=bob&pass=pw", "pass"), "");  // the last field, no "&" after it
    EXPECT_EQ(http::FormValue("user=bob&", "type"), std::nullopt);
    EXPECT_EQ(http::FormValue("xtype", "type"), std::nullopt);  // no field of that name
    EXPECT_EQ(http::FormValue("type=", "type"), "");
}

// What a browser's form posts for each password: the value compared is the password typed.
TEST(HttpRequest, FormValuesAreDecodedAsBrowsersEncodeThem) {
    // The value is cut at "&" before it is decoded, so %26 can stand for an ampersand inside a
    // password. Decoding runs once: %25 gives "%" and is not read again, and %2B stays a plus
    // although a bare "+" becomes a blank.
    struct Case {
        const char* posted;
        // A std::string, because "a%00b" decodes to three bytes with a zero in the middle, which a
        // C string would cut to "a".
        std::string value;
    } cases[] = {
        {"p4ss+w%C3%B6rd", "p4ss wörd"},
        {"", ""},
        {"+", " "},
        {"%2B", "+"},
        {"%25", "%"},
        {"%26", "&"},
        {"%3D", "="},
        {"%3d%3D", "=="},
        {"%E2%82%AC", "€"},
        {"100%", "100%"},  // no digits after "%": kept as sent
        {"%4", "%4"},
        {"%zz", "%zz"},
        {"a%00b", std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        // The "&end=1" closes the password field; without it every value would come back empty.
        const std::string body = std::string("type=auth&user=bob&pass=") + c.posted + "&end=1";
        EXPECT_EQ(http::FormValue(body, "pass"), c.value) << c.posted;
    }
    // A user name holding a key's text does not hide the field.
    EXPECT_EQ(http::FormValue("type=auth&user=bypass&pass=pw&", "pass"), "pw");
    // "mytype" ends in the key's text and is followed by an encoded "=", yet only the real field
    // further on may match.
    EXPECT_EQ(http::FormValue("user=mytype%3D&type=auth&", "type"), "auth");
}

TEST(HttpRequest, ClassificationFollowsTheDispatchOrder) {
    // Credentials need both keys, each right after a "?" or "&". The password runs to the end of
    // the path, so "?p=x?u=y" gives an empty user and the password "x?u=y". Empty values still
    // count as given. Camera numbers end at 16: camera17.jpg is not found. The method is looked at
    // before the path, so a POST is a login even if its path holds "clientlist".
    struct Case {
        HttpMethod method;
        std::string path;
        RequestKind kind;
        int camera;
        bool credentials = false;
        std::string user = "", password = "";
    } cases[] = {
        {HttpMethod::Get, "/custom", RequestKind::Custom, 0},
        {HttpMethod::Get, "/CuStOm", RequestKind::Custom, 0},
        {HttpMethod::Get, "/clientlist?camera", RequestKind::CameraList, 0},
        {HttpMethod::Get, "/clientlist?camera?u=bob?p=se?cret", RequestKind::CameraList, 0, true, "bob",
         "se?cret"},
        {HttpMethod::Get, "/clientlist?camera&u=&p=", RequestKind::CameraList, 0, true, "", ""},
        {HttpMethod::Get, "/client?img=camera12.jpg", RequestKind::ClientPicture, 12},
        {HttpMethod::Get, "/client?img=camera1.jpg", RequestKind::ClientPicture, 1},
        {HttpMethod::Get, "/client?img=camera16.jpg", RequestKind::ClientPicture, 16},
        // The credentials can neither name the camera nor change the kind of request.
        {HttpMethod::Get, "/client?img=camera1.jpg?u=camera7?p=clientlist", RequestKind::ClientPicture, 1,
         true, "camera7", "clientlist"},
        {HttpMethod::Get, "/client?img=camera2.jpg?p=x", RequestKind::ClientPicture, 2},  // no "u="
        {HttpMethod::Get, "/client?img=camera2.jpg?menu=1?p=x", RequestKind::ClientPicture,
         2},  // "u=" inside a word
        {HttpMethod::Get, "/client?img=camera2.jpg?p=x?u=y", RequestKind::ClientPicture, 2, true, "",
         "x?u=y"},
        {HttpMethod::Get, "/x?u=p=", RequestKind::OtherQuery, 0},  // "p=" after "=" is no key
        // Values are decoded as browsers encode them.
        {HttpMethod::Get, "/clientlist?camera?u=b%C3%B6b+1?p=p4ss+w%C3%B6rd%2B%25%26%3D",
         RequestKind::CameraList, 0, true, "böb 1", "p4ss wörd+%&="},
        {HttpMethod::Get, "/client?img=camera3.jpg&u=bob&p=100%", RequestKind::ClientPicture, 3, true, "bob",
         "100%"},
        {HttpMethod::Get, "/camera1.jpg?1234", RequestKind::OtherQuery, 1},
        {HttpMethod::Get, "/client?camera2", RequestKind::OtherQuery, 2},
        {HttpMethod::Get, "/", RequestKind::Page, 0},
        {HttpMethod::Get, "/default.htm", RequestKind::Page, 0},
        {HttpMethod::Get, "/default.htm/../../x", RequestKind::Page, 0},
        {HttpMethod::Get, "/Default.htm", RequestKind::NotFound, 0},  // the test is case-sensitive
        {HttpMethod::Get, "/camera3.jpg", RequestKind::RawPicture, 3},
        {HttpMethod::Get, "/camera17.jpg", RequestKind::NotFound, 0},
        {HttpMethod::Get, "/other.html", RequestKind::NotFound, 0},
        {HttpMethod::Post, "/anything?clientlist", RequestKind::Login, 0},
        {HttpMethod::Other, "/", RequestKind::Unsupported, 0},
    };
    for (const Case& c : cases) {
        // A fresh request each time, so no camera or credentials remain from the case before.
        HttpRequest r;
        r.method = c.method;
        r.path = c.path;
        http::ClassifyRequest(r);
        EXPECT_EQ(r.kind, c.kind) << c.path;
        EXPECT_EQ(r.camera, c.camera) << c.path;
        EXPECT_EQ(r.hasCredentials, c.credentials) << c.path;
        // Without credentials the two strings are left unchecked; only hasCredentials says whether
        // they mean anything.
        if (c.credentials) {
            EXPECT_EQ(r.user, c.user) << c.path;
            EXPECT_EQ(r.password, c.password) << c.path;
        }
    }
}
}  // namespace
