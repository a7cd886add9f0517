#include "appsettings/SecurityKeyFile.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
KeyFileWrapper& Wrapper() {
    static KeyFileWrapper wrapper;
    return wrapper;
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
    // A name of its own, made only by its owner and readable by them alone: the key unlocks the
    // pictures, and a fixed name could be a link planted to have the key written elsewhere.
    std::string temporary = path + ".tmp.";
    std::unique_ptr<WritableFile> file = CreateUniqueWritableFile(temporary, nullptr);
    if (!file) return false;
    if (Wrapper()) file = Wrapper()(std::move(file));
    const bool written = file && file->WriteAt(0, {{kSecurityKeyPrefix, std::strlen(kSecurityKeyPrefix)},
                                                   {key, kSecurityKeyBytes}});
    const bool closed = file && file->Close();
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

void SetKeyFileWrapperForTest(KeyFileWrapper wrapper) {
    Wrapper() = std::move(wrapper);
}
