#pragma once
// Starts the real outside servers of the tests (Python scripts in tests/peers/) and stops them again.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Clock.h"

extern char** environ;

namespace peers {
// The system interpreter: the Debian packages of the peers (aiosmtpd, pyftpdlib) live there.
inline const char* kPython = "/usr/bin/python3";

inline std::string ScriptPath(const std::string& script) {
    return std::string(KV_SOURCE_DIR) + "/tests/peers/" + script;
}

inline pid_t Spawn(const std::string& script, const std::vector<std::string>& args, int stdoutFd) {
    std::vector<std::string> all = {kPython, ScriptPath(script)};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&fa, stdoutFd, 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, kPython, &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits for the child up to `limit`; its exit code, 128 + signal, or -1 when it is still running.
inline int WaitChild(pid_t pid, std::chrono::milliseconds limit) {
    auto end = BootClock::now() + limit;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (BootClock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Runs a script to its end; its exit code (-1 when it had to be killed after a minute).
inline int RunScript(const std::string& script, const std::vector<std::string>& args) {
    pid_t pid = Spawn(script, args, -1);
    if (pid <= 0) return -1;
    int code = WaitChild(pid, std::chrono::seconds(60));
    if (code == -1) {
        ::kill(pid, SIGKILL);
        WaitChild(pid, std::chrono::seconds(5));
    }
    return code;
}

// A server script that prints "PORT <n>" once it listens; stopped and reaped by the destructor.
class PythonPeer {
public:
    PythonPeer(const std::string& script, const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        m_pid = Spawn(script, args, fds[1]);
        ::close(fds[1]);
        std::string line;
        pollfd p{fds[0], POLLIN, 0};
        while (m_pid > 0 && line.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
            char c[64];
            ssize_t n = ::read(fds[0], c, sizeof c);
            if (n <= 0) break;
            line.append(c, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        if (line.rfind("PORT ", 0) == 0) m_port = std::stoi(line.substr(5));
    }
    ~PythonPeer() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        if (WaitChild(m_pid, std::chrono::seconds(5)) == -1) {
            ::kill(m_pid, SIGKILL);
            WaitChild(m_pid, std::chrono::seconds(5));
        }
    }
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    // The listening port, 0 when the server did not come up.
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};
}  // namespace peers
