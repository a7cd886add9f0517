#include "platform/app/Shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <mutex>

extern char** environ;

namespace {
std::mutex g_mutex;
std::vector<pid_t> g_children;

// Reaps the children that ended; the others stay listed. Under g_mutex.
void ReapEnded() {
    std::erase_if(g_children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool Spawn(std::vector<std::string> args) {
    if (args.empty() || args[0].empty()) return false;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    std::lock_guard lock(g_mutex);
    ReapEnded();
    if (rc != 0) return false;
    g_children.push_back(pid);
    return true;
}
}  // namespace

std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) out.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) out.push_back(current);
    return out;
}

bool RunProgram(const std::string& program, const std::string& parameters) {
    std::vector<std::string> args = {program};
    for (auto& a : SplitArguments(parameters)) args.push_back(std::move(a));
    return Spawn(std::move(args));
}

bool OpenWithShell(const std::string& target) {
    if (target.empty()) return false;
    return Spawn({"xdg-open", target});
}
