#pragma once
#include <string>

#include "netserver/http/AnswerPlan.h"
#include "netserver/http/WebServerSettings.h"

class CSimpleBlockSocket;
class CSessionTokens;

// The answer stage: one handler per kind of answer, every byte as the peers expect it. Each send
// waits at most 10 s (and the socket's deadline); socket failures throw CSimpleBlockSocketException.
namespace http {
constexpr int kSendTimeoutSecs = 10;

// The 64-byte body of the 404 answer and the whole answer.
extern const std::string kNotFoundAnswer;
// The body of the "/custom" answer.
extern const std::string kWelcomePage;

// "HTTP/1.0 200 OK" up to and including the Content-Length line; the caller ends the header.
std::string OkHeader(int64_t now, int64_t contentLength);

// Sends the answer `plan` describes. A file answer for a successful login issues a session.
void SendAnswer(CSimpleBlockSocket& socket, const AnswerPlan& plan, const WebServerSettings& settings,
                CSessionTokens& sessions);
}  // namespace http
