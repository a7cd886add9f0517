#pragma once
#include <string>

#include "netserver/http/AnswerPlan.h"
#include "netserver/http/HttpAnswer.h"
#include "netserver/http/WebServerSettings.h"

class CSessionTokens;

// The answer stage: one handler per kind of answer, every byte as the peers expect it.
namespace http {
constexpr int kSendTimeoutSecs = 10;  // the longest a slow reader may take nothing

// The 64-byte body of the 404 answer and the whole answer.
extern const std::string kNotFoundAnswer;
// The body of the "/custom" answer.
extern const std::string kWelcomePage;

// "HTTP/1.0 200 OK" up to and including the Content-Length line; the caller ends the header.
std::string OkHeader(int64_t now, int64_t contentLength);

// The answer `plan` describes, its file opened; an empty answer closes the connection. A file
// answer for a successful login issues a session.
CHttpAnswer MakeAnswer(const AnswerPlan& plan, const WebServerSettings& settings, CSessionTokens& sessions);
}  // namespace http
