/*
 * Fills the web server's home folder by copying template files byte for byte. The request is first
 * bounded to a template that can be named, then each page is read whole into memory and only then
 * written out. A template that can't be read therefore leaves the page it would have replaced
 * untouched. Failures come back as false, with their text passed up through the optional `error`.
 */
#include "netserver/web/WebPages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/app/TempFile.h"

namespace {
// Templates are small pages; anything larger is not one of ours.
constexpr off_t kMaxTemplateBytes = 1 << 20;

// Gives false so that a caller can report and leave in one return statement; the text is dropped
// when `error` is null.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

bool ReadTemplate(const std::string& path, std::string& bytes, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(error, "cannot read " + path + ": " + std::strerror(errno));
    struct stat st {};
    // Checked on the open descriptor, so the file that is measured is the one that is read. A
    // folder can be opened read-only too, and S_ISREG turns it away. A template of exactly 1048576
    // bytes still passes.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxTemplateBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        // One read may give less than asked: of a 5000-byte page, a first read of 4096 leaves 904
        // for the next round. An empty template skips the loop and succeeds.
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // Zero means the file became shorter after fstat; that fails, since the rest of the
            // buffer would go out as zero bytes.
            ok = n > 0;
            if (ok) done += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return ok ? true : Fail(error, "cannot read " + path + ": not a readable page");
}

// Writes `bytes` as `folder`/`name` through a temporary file renamed over the target.
bool ReplaceFile(const std::string& folder, const std::string& name, const std::string& bytes,
                 std::string* error) {
    const std::string target = folder + "/" + name;
    TempFile file(target, 0644);
    if (!file.Created())
        return Fail(error, "cannot create a file in " + folder + ": " + std::strerror(file.Error()));
    // Place comes last and only after a complete Write, so a failed write leaves the old target
    // standing.
    if (!file.Write(bytes.data(), bytes.size()) || !file.Place(Placing::Replace))
        return Fail(error, "cannot write " + target + ": " + std::strerror(file.Error()));
    return true;
}

bool CopyPage(const std::string& templateDir, const std::string& templateName, const std::string& homeDir,
              const std::string& pageName, std::string* error) {
    std::string bytes;
    return ReadTemplate(templateDir + "/" + templateName, bytes, error) &&
           ReplaceFile(homeDir, pageName, bytes, error);
}
}  // namespace

std::string WebPageTemplateName(int cameras, int refreshWay) {
    return "camera" + std::to_string(cameras) + "-" + std::to_string(refreshWay) + ".htm";
}

bool CopyWebPages(const std::string& templateDir, const std::string& homeDir, int cameras, int refreshWay,
                  bool authorization, std::string* error) {
    // An empty home would put the pages at the root of the file system.
    if (homeDir.empty()) return Fail(error, "the web server's home folder is not set");
    // The count goes to the nearest bound while the way falls back to 1: 20 cameras with way 7
    // give "camera16-1.htm".
    const int n = std::clamp(cameras, 1, kMaxWebPageCameras);
    const int way = refreshWay >= 1 && refreshWay <= kWebRefreshWays ? refreshWay : 1;
    if (!CopyPage(templateDir, WebPageTemplateName(n, way), homeDir, "default.htm", error)) return false;
    if (!authorization) return true;
    return CopyPage(templateDir, "auth_first.htm", homeDir, "auth_first.htm", error) &&
           CopyPage(templateDir, "auth_again.htm", homeDir, "auth_again.htm", error) &&
           CopyPage(templateDir, "auth_busy.htm", homeDir, "auth_busy.htm", error);
}
