#pragma once
// Starts a built program with its own program folder and runtime folder, as the tests need.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Clock.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/WaitUntil.h"

extern char** environ;

class ProgramRun {
public:
    // Runs `program` (a file name in the staged bin folder) with `extraEnv` over the environment,
    // through `launcher` when given (a command and its arguments that end by running the program,
    // e.g. setpriv to run it as another user). Its stderr goes to a file read by Stderr().
    ProgramRun(const std::string& program, std::map<std::string, std::string> extraEnv,
               const std::string& stderrPath, std::vector<std::string> launcher = {})
        : m_stderrPath(stderrPath) {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            auto eq = kv.find('=');
            if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        env["QT_QPA_PLATFORM"] = "offscreen";
        for (auto& [k, v] : extraEnv) env[k] = v;
        std::vector<std::string> envStrings;
        for (auto& [k, v] : env) envStrings.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& s : envStrings) envp.push_back(s.data());
        envp.push_back(nullptr);

        launcher.push_back(std::string(KV_BIN_DIR) + "/" + program);
        std::vector<char*> argv;
        for (auto& a : launcher) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        if (posix_spawnp(&m_pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~ProgramRun() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            Wait(std::chrono::seconds(10));
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return m_pid > 0; }
    // Whether the program has a handler for `sig` installed yet (read from /proc).
    bool Catches(int sig) const {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
        }
        return false;
    }
    void Signal(int sig) { ::kill(m_pid, sig); }
    // Whether `sig` was sent and not yet taken by the program: a second one sent meanwhile merges
    // with it, so two signals in quick succession wait for this to clear in between.
    bool SignalPending(int sig) const {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        bool pending = false;
        while (std::getline(status, line))
            if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0)
                pending |= (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
        return pending;
    }
    // Whether one of the program's threads has the name `name` (see NamedThread.h) right now.
    bool HasThread(const std::string& name) const {
        std::error_code ec;
        for (const auto& task :
             std::filesystem::directory_iterator("/proc/" + std::to_string(m_pid) + "/task", ec)) {
            std::ifstream comm(task.path() / "comm");
            std::string line;
            if (std::getline(comm, line) && line == name) return true;
        }
        return false;
    }

    // The exit code, -1 when it did not end in time, 128 + signal when killed.
    int Wait(std::chrono::milliseconds limit) {
        if (m_exited) return m_code;
        auto end = BootClock::now() + limit;
        while (BootClock::now() < end) {
            int status = 0;
            pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_exited = true;
                m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return m_code;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    std::string Stderr() const { return ReadText(m_stderrPath); }

private:
    std::string m_stderrPath;
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_code = -1;
};

// Fills a fresh program folder with the data installed beside the programs (the layouts' shape
// files, the web page templates, the default alert sound), as an installation holds them; no settings.
inline void StageProgramFolder(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(KV_BIN_DIR)) {
        const auto name = entry.path().filename().string();
        if (entry.is_regular_file() && entry.path().extension() == ".dat" && name != "SysData.dat")
            fs::copy_file(entry.path(), dir / name, fs::copy_options::overwrite_existing);
        if (entry.is_directory() && name == "sysdata")
            fs::copy(entry.path(), dir / name,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}
