#include "appsettings/SecurityKeyFile.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
FileOpener& Opener() {
    static FileOpener opener;
    return opener;
}
}  // namespace

bool MakeSecurityKey(uint8_t (&key)[kSecurityKeyBytes]) {
    size_t got = 0;
    while (got < kSecurityKeyBytes) {
        const ssize_t n = ::getrandom(key + got, kSecurityKeyBytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool WriteSecurityKeyFile(const std::string& path, const uint8_t (&key)[kSecurityKeyBytes]) {
    const std::string temporary = path + ".tmp";
    std::unique_ptr<WritableFile> file =
        Opener() ? Opener()(temporary, nullptr) : OpenWritableFile(temporary, nullptr);
    if (!file) return false;
    const bool written =
        file->WriteAt(0, {{kSecurityKeyPrefix, std::strlen(kSecurityKeyPrefix)}, {key, kSecurityKeyBytes}});
    const bool closed = file->Close();
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

void SetKeyFileOpenerForTest(FileOpener opener) {
    Opener() = std::move(opener);
}
