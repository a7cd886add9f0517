// libFuzzer target: any bytes a client can send go through the reading, authorising and routing of
// a request; whatever file the answer names must open inside the home folder or not at all.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "netserver/SimpleHttpBlockSocket.h"
#include "netserver/http/HttpAuthorizer.h"
#include "netserver/http/HttpRequest.h"
#include "netserver/http/HttpRouter.h"
#include "netserver/http/WebFile.h"

namespace fs = std::filesystem;

namespace {
struct Home {
    Home() {
        std::string pattern = (fs::temp_directory_path() / "kv-fuzz-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        dir = root / "home";
        fs::create_directory(dir);
        for (const char* name :
             {"default.htm", "auth_first.htm", "auth_again.htm", "camera1.jpg", "camera2.jpg"})
            std::ofstream(dir / name) << name;
        std::ofstream(root / "secret.htm") << "secret";
        fs::create_symlink(root / "secret.htm", dir / "camera3.jpg");
        for (const auto& e : fs::directory_iterator(dir)) {
            struct stat st {};
            if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) inodes.insert(st.st_ino);
        }
    }
    fs::path root, dir;
    std::set<ino_t> inodes;
};

WebServerSettings Settings(const Home& home, uint8_t variant) {
    WebServerSettings s;
    s.homeDir = home.dir.string();
    s.user = "bob";
    s.password = "pw";
    s.authorization = variant & 1;
    s.hasKey = variant & 2;
    s.allowClient = !(variant & 4);
    s.allowBrowser = !(variant & 8);
    s.availableCameras = s.monitoredCameras = 2;
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Home home;
    if (size < 1 || size > 32768) return 0;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    int buf = 1 << 20;
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &buf, sizeof buf);
    (void)!::write(fds[1], data + 1, size - 1);
    ::close(fds[1]);  // the reader sees the end instead of waiting
    CSimpleHttpBlockSocket socket(fds[0]);
    try {
        HttpRequest request;
        if (!http::ReadHttpRequest(socket, request)) return 0;
        WebServerSettings s = Settings(home, data[0]);
        AnswerPlan plan = Route(request, s, Authorize(request, s, data[0] & 16));
        if (plan.kind == AnswerPlan::Kind::File || plan.kind == AnswerPlan::Kind::RawFile) {
            int fd = OpenWebFile(s.homeDir, plan.fileName, plan.authorized);
            if (fd >= 0) {
                struct stat st {};
                ::fstat(fd, &st);
                if (!home.inodes.count(st.st_ino)) std::abort();  // opened something outside the home folder
                ::close(fd);
            }
        }
    } catch (const CSimpleBlockSocketException&) {
    }
    return 0;
}
