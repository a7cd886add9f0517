#include "platform/app/NamedThread.h"

#include <pthread.h>

std::string ThreadName(std::string_view name) {
    if (name.size() <= kThreadNameMax) return std::string(name);
    std::size_t end = kThreadNameMax;
    // Back off the continuation bytes (10xxxxxx) so the cut falls between characters.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return std::string(name.substr(0, end));
}

bool NameThisThread(std::string_view name) {
    return ::pthread_setname_np(::pthread_self(), ThreadName(name).c_str()) == 0;
}
