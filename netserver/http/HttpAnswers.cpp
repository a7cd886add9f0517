/*
 * Turns a plan into the bytes to send: fixed texts become an answer at once, while a file is
 * opened here and its descriptor handed to the CHttpAnswer, which reads it later as the peer takes
 * bytes. OkHeader leaves the header open so that FileAnswer can add its own lines before the blank
 * one.
 */
#include "netserver/http/HttpAnswers.h"

#include <sys/stat.h>
#include <unistd.h>

#include "netserver/http/HttpRequest.h"
#include "netserver/http/HttpTime.h"
#include "netserver/http/SessionTokens.h"
#include "netserver/http/WebFile.h"
#include "platform/app/Clock.h"

namespace http {
// The Content-Length is written by hand: 62 characters of markup plus the final CR and LF make 64,
// so a changed body needs a new number.
const std::string kNotFoundAnswer =
    "HTTP/1.0 404 File Not Found\r\n"
    "Server: Quarvel Remote Monitor Sevice\r\n"
    "Content-Type: text/html\r\n"
    "Accept-Ranges: bytes\r\n"
    "Content-Length: 64\r\n"
    "\r\n"
    "<html><h1><body>HTTP/1.0 404 File Not Found</h1></body></html>\r\n";

// The \xA1 bytes go out raw; the length is taken from size(), which counts bytes, so it follows
// edits.
const std::string kWelcomePage =
    "<html>\r\n"
    "<head>\r\n"
    "<title></title>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<p align=\"center\">Welcom</p>\r\n"
    "<h3 align=\"center\"><a href=\"Default.htm\">Quarvel Lookwright</a></h3>\r\n"
    "<p>Finish</p>\r\n"
    "<p>\xA1\xA1</p>\r\n"
    "</body></html>\r\n\r\n";

std::string OkHeader(int64_t now, int64_t contentLength) {
    return "HTTP/1.0 200 OK\r\nServer: Quarvel Remote Monitor Sevice\r\nDate: " + FormatHttpTime(now) +
           "\r\nContent-Type: text/html\r\nAccept-Ranges: bytes\r\nContent-Length: " +
           std::to_string(contentLength) + "\r\n";
}

namespace {
using Kind = AnswerPlan::Kind;

// Sends exactly the size the file had when it was opened.
CHttpAnswer FileAnswer(int fd, const AnswerPlan& plan, const WebServerSettings& settings,
                       CSessionTokens& sessions) {
    // Asks the open descriptor, not the path, so the size belongs to the very file that will be
    // sent.
    struct stat st {};
    // No CHttpAnswer owns the descriptor yet, so it must be closed here.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return {};
    }
    std::string head;
    if (plan.kind == Kind::File) {
        head = OkHeader(NowSeconds(), st.st_size) + "Last-Modified: " + FormatHttpTime(st.st_mtim.tv_sec) +
               "\r\n";
        if (plan.newSession) {
            // An empty token still lets the page go out, just without a cookie.
            std::string token = sessions.Issue();
            if (!token.empty())
                head += "Set-Cookie: " + std::string(http::kSessionCookie) + "=" + token +
                        "; Path=/; HttpOnly\r\n";
        }
        head += "\r\n";
    }
    // From here the answer owns and closes the descriptor. The key reaches only the file's bytes;
    // the header stays plain.
    return CHttpAnswer(std::move(head), fd, st.st_size, plan.scramble ? &settings.key : nullptr);
}
}  // namespace

CHttpAnswer MakeAnswer(const AnswerPlan& plan, const WebServerSettings& settings, CSessionTokens& sessions) {
    switch (plan.kind) {
        case Kind::Close:
            return {};
        case Kind::NotFound:
            return CHttpAnswer(kNotFoundAnswer);
        case Kind::RawText:
            // An empty text yields an empty answer, which closes the connection just as Close
            // does.
            return CHttpAnswer(plan.text);
        case Kind::Welcome:
            return CHttpAnswer(OkHeader(NowSeconds(), static_cast<int64_t>(kWelcomePage.size())) + "\r\n" +
                               kWelcomePage);
        case Kind::File:
        case Kind::RawFile: {
            int fd = OpenWebFile(settings.homeDir, plan.fileName, plan.authorized);
            if (fd < 0)
                return plan.whenMissing == Kind::NotFound ? CHttpAnswer(kNotFoundAnswer) : CHttpAnswer();
            return FileAnswer(fd, plan, settings, sessions);
        }
    }
    return {};
}
}  // namespace http
