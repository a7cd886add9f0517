#include "netserver/http/HttpAnswers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "netserver/SimpleBlockSocket.h"
#include "netserver/http/HttpRequest.h"
#include "netserver/http/HttpTime.h"
#include "netserver/http/SessionTokens.h"
#include "netserver/http/WebFile.h"
#include "platform/app/Clock.h"

namespace http {
const std::string kNotFoundAnswer =
    "HTTP/1.0 404 File Not Found\r\n"
    "Server: Quarvel Remote Monitor Sevice\r\n"
    "Content-Type: text/html\r\n"
    "Accept-Ranges: bytes\r\n"
    "Content-Length: 64\r\n"
    "\r\n"
    "<html><h1><body>HTTP/1.0 404 File Not Found</h1></body></html>\r\n";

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

// Closes a descriptor on every path.
struct FileFd {
    int fd;
    ~FileFd() {
        if (fd >= 0) ::close(fd);
    }
};

void Send(CSimpleBlockSocket& socket, const std::string& bytes) {
    socket.Write(bytes.data(), static_cast<int>(bytes.size()), kSendTimeoutSecs);
}

// Pictures were scrambled in steps of 5000 bytes, each XORed from the key's start; the same
// bytes come out of any chunking when the key index follows the offset within its step.
void Scramble(char* data, size_t size, int64_t fileOffset, const std::array<uint8_t, 128>& key) {
    for (size_t i = 0; i < size; ++i) {
        auto inStep = static_cast<size_t>((fileOffset + static_cast<int64_t>(i)) % 5000);
        data[i] = static_cast<char>(data[i] ^ key[inStep % key.size()]);
    }
}

// Sends exactly the size the file had when it was opened; stops early when it shrank, so the
// peer sees a short answer rather than wrong bytes.
void SendFile(CSimpleBlockSocket& socket, int fd, const AnswerPlan& plan, const WebServerSettings& settings,
              CSessionTokens& sessions) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    std::string head;
    if (plan.kind == Kind::File) {
        head = OkHeader(NowSeconds(), st.st_size) + "Last-Modified: " + FormatHttpTime(st.st_mtim.tv_sec) +
               "\r\n";
        if (plan.newSession) {
            std::string token = sessions.Issue();
            if (!token.empty())
                head += "Set-Cookie: " + std::string(http::kSessionCookie) + "=" + token +
                        "; Path=/; HttpOnly\r\n";
        }
        head += "\r\n";
    }
    constexpr size_t kChunk = 64 * 1024;
    std::vector<char> buffer(head.size() + kChunk);
    std::copy(head.begin(), head.end(), buffer.begin());
    size_t used = head.size();
    int64_t offset = 0;
    for (;;) {
        ssize_t n = 0;
        if (offset < st.st_size) {
            size_t want = static_cast<size_t>(std::min<int64_t>(kChunk, st.st_size - offset));
            n = ::pread(fd, buffer.data() + used, want, offset);
            if (n < 0) n = 0;
            if (plan.scramble) Scramble(buffer.data() + used, static_cast<size_t>(n), offset, settings.key);
            offset += n;
        }
        if (used + static_cast<size_t>(n) > 0)
            socket.Write(buffer.data(), static_cast<int>(used + n), kSendTimeoutSecs);
        used = 0;
        if (n == 0 || offset >= st.st_size) return;
    }
}
}  // namespace

void SendAnswer(CSimpleBlockSocket& socket, const AnswerPlan& plan, const WebServerSettings& settings,
                CSessionTokens& sessions) {
    switch (plan.kind) {
        case Kind::Close:
            return;
        case Kind::NotFound:
            return Send(socket, kNotFoundAnswer);
        case Kind::RawText:
            return Send(socket, plan.text);
        case Kind::Welcome:
            return Send(socket, OkHeader(NowSeconds(), static_cast<int64_t>(kWelcomePage.size())) + "\r\n" +
                                    kWelcomePage);
        case Kind::File:
        case Kind::RawFile: {
            FileFd file{OpenWebFile(settings.homeDir, plan.fileName, plan.authorized)};
            if (file.fd < 0) {
                if (plan.whenMissing == Kind::NotFound) Send(socket, kNotFoundAnswer);
                return;
            }
            return SendFile(socket, file.fd, plan, settings, sessions);
        }
    }
}
}  // namespace http
