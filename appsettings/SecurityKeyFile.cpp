#include "appsettings/SecurityKeyFile.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/app/TempFile.h"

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
    // Made by its owner and readable by them alone: the key unlocks the pictures.
    TempFile temporary(path, 0600);
    if (!temporary.Created()) return false;
    // Through the descriptor that made it: its name may be another file by now.
    std::unique_ptr<WritableFile> file = WritableFileOn(temporary.Fd());
    if (Wrapper()) file = Wrapper()(std::move(file));
    const bool written = file && file->WriteAt(0, {{kSecurityKeyPrefix, std::strlen(kSecurityKeyPrefix)},
                                                   {key, kSecurityKeyBytes}});
    const bool closed = file && file->Close();
    return written && closed && temporary.Place(Placing::Replace);
}

void SetKeyFileWrapperForTest(KeyFileWrapper wrapper) {
    Wrapper() = std::move(wrapper);
}
