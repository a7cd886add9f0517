/*
 * Starts programs with posix_spawnp and keeps track of how they end. Spawn lists each started
 * child in g_children; ReapEnded later moves the ended ones to g_ended, where ChildSucceeded picks
 * up the answer. Both containers are shared between threads under g_mutex. Nothing here waits:
 * reaping happens only when another start or question comes in.
 */
#include "platform/app/Shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <mutex>

extern char** environ;

namespace {
std::mutex g_mutex;
std::vector<pid_t> g_children;
std::map<pid_t, bool> g_ended;  // children reaped and not asked about yet: whether they succeeded

// Reaps the children that ended; the others stay listed. Under g_mutex.
void ReapEnded() {
    std::erase_if(g_children, [](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // Zero means the child still runs and stays listed. An error, such as a child already
        // reaped elsewhere, drops it without recording a result.
        if (r == 0) return false;
        if (r == pid) g_ended[pid] = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return true;
    });
    // Nobody asks about most children: keep the memory bounded.
    while (g_ended.size() > 64) g_ended.erase(g_ended.begin());
}

pid_t Spawn(std::vector<std::string> args) {
    if (args.empty() || args[0].empty()) return -1;
    std::vector<char*> argv;
    // argv points into the strings of `args`, which must stay unchanged until the spawn returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads an empty input instead of sharing this program's standard input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    std::lock_guard lock(g_mutex);
    ReapEnded();
    if (rc != 0) return -1;
    g_children.push_back(pid);
    return pid;
}
}  // namespace

std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> out;
    // `inWord` is kept apart from `current` so that "" still counts as a word. For example, -t "a
    // b"c gives -t and a bc; a quote left open runs to the end of the text.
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
    return Spawn(std::move(args)) > 0;
}

bool OpenWithShell(const std::string& target) {
    return StartShellOpen(target) > 0;
}

int StartShellOpen(const std::string& target) {
    if (target.empty()) return -1;
    return Spawn({"xdg-open", target});
}

std::optional<bool> ChildSucceeded(int pid) {
    std::lock_guard lock(g_mutex);
    // Reaping first lets a child that ended just now be answered in this call.
    ReapEnded();
    const auto ended = g_ended.find(pid);
    if (ended == g_ended.end()) return std::nullopt;
    const bool ok = ended->second;
    g_ended.erase(ended);
    return ok;
}
