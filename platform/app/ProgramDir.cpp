/*
 * Finds the folder the program works from: an environment variable wins, otherwise the
 * executable's own path from /proc decides. The variable's name is shared under a mutex.
 */
#include "platform/app/ProgramDir.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex g_mutex;
std::string g_variable = "KELVANE_PROGRAM_DIR";
}  // namespace

void SetProgramDirVariable(const std::string& name) {
    std::lock_guard lock(g_mutex);
    g_variable = name;
}

std::string ProgramFile() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string ProgramDir() {
    std::string variable;
    {
        std::lock_guard lock(g_mutex);
        variable = g_variable;
    }
    std::string dir;
    if (const char* v = std::getenv(variable.c_str()); v && *v) {
        dir = v;
    } else {
        dir = ProgramFile();
        auto slash = dir.rfind('/');
        dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
    }
    // For "/kelvane" the cut leaves "", which becomes "/" here.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}
