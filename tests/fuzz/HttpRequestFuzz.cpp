// libFuzzer target: any bytes a client can send, in any pieces, go through the whole request path
// as the server runs it: the IP filter, the reading, authorising and routing of the request and
// the answer written into a buffer. The reading must not depend on how the bytes were split, and
// whatever file an answer sends must lie inside the home folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "netserver/http/HttpAnswers.h"
#include "netserver/http/HttpAuthorizer.h"
#include "netserver/http/HttpRequestReader.h"
#include "netserver/http/HttpRouter.h"
#include "netserver/http/IpFilter.h"
#include "netserver/http/SessionTokens.h"
#include "netserver/http/WebFile.h"

namespace fs = std::filesystem;

namespace {
const std::string kSecret = "SECRET-BYTES";

struct Home {
    Home() {
        std::string pattern = (fs::temp_directory_path() / "kv-fuzz-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        dir = root / "home";
        fs::create_directory(dir);
        for (const char* name : {"default.htm", "auth_first.htm", "auth_again.htm", "auth_busy.htm",
                                 "camera1.jpg", "camera2.jpg"})
            std::ofstream(dir / name) << name;
        std::ofstream(root / "secret.htm") << kSecret;
        fs::create_symlink(root / "secret.htm", dir / "camera3.jpg");
    }
    fs::path root, dir;
};

// Header bytes: the variant (authorisation, key, tool flags, session, IP filter), the piece size
// and the client address's last number.
WebServerSettings Settings(const Home& home, uint8_t variant) {
    WebServerSettings s;
    s.homeDir = home.dir.string();
    s.user = "bob";
    s.password = "pw";
    s.authorization = variant & 1;
    s.hasKey = variant & 2;
    s.key.fill(0);  // scrambling with zeros keeps the secret's bytes findable
    s.allowClient = !(variant & 4);
    s.allowBrowser = !(variant & 8);
    s.availableCameras = s.monitoredCameras = 2;
    s.ipFilterOn = variant & 32;
    s.ipFilterMode = variant & 64 ? 2 : 1;
    s.ipFilter = {"1|10.0.0.1", "0|10.0.0.2", "1|10.0.0.3", "x|10.0.0.4", "1|"};
    return s;
}

void CheckIpFilter(const WebServerSettings& s, const std::string& address, uint8_t last) {
    const bool listed = last == 1 || last == 3;
    const bool refused = s.ipFilterOn && (s.ipFilterMode == 1 ? listed : !listed);
    if (CheckIpFilter(s, address).refused != refused) std::abort();
}

CHttpRequestReader::Progress Read(const uint8_t* data, size_t size, size_t piece,
                                  CHttpRequestReader& reader) {
    for (size_t at = 0; at < size && reader.State() == CHttpRequestReader::Progress::NeedMore; at += piece)
        reader.Feed(reinterpret_cast<const char*>(data + at), std::min(piece, size - at));
    return reader.PeerClosed();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Home home;
    static CSessionTokens sessions;
    if (size < 3 || size > 32768) return 0;
    const WebServerSettings s = Settings(home, data[0]);
    const std::string address = "10.0.0." + std::to_string(data[2]);
    CheckIpFilter(s, address, data[2]);

    CHttpRequestReader whole, pieces;
    auto progress = Read(data + 3, size - 3, size, whole);
    if (Read(data + 3, size - 3, std::max<size_t>(data[1] % 17, 1), pieces) != progress) std::abort();
    if (progress != CHttpRequestReader::Progress::Complete) return 0;
    const HttpRequest& request = whole.Request();
    const HttpRequest& other = pieces.Request();
    if (request.path != other.path || request.body != other.body || request.session != other.session ||
        request.kind != other.kind)
        std::abort();

    AnswerPlan plan = Route(request, s, Authorize(request, s, data[0] & 16));
    CHttpAnswer answer = http::MakeAnswer(plan, s, sessions);
    std::string sent;
    auto done = answer.Pump([&](const char* bytes, size_t n) {
        sent.append(bytes, n);
        return static_cast<long>(n);
    });
    if (done != CHttpAnswer::Progress::Done) std::abort();
    if (sent.find(kSecret) != std::string::npos) std::abort();  // sent something outside the home folder
    // A file answer is the file with its header, the 404 answer or nothing.
    if (plan.kind == AnswerPlan::Kind::File && !sent.empty() && sent != http::kNotFoundAnswer &&
        sent.rfind("HTTP/1.0 200 OK\r\n", 0) != 0)
        std::abort();
    return 0;
}
