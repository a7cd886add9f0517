#pragma once
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/app/TempFile.h"

// Another process writing `target` whole, stopped in the middle: it has made its temporary file
// and written `bytes` into it, and places it only when asked. What a second program saving the
// same file looks like from here.
class WriterProcess {
public:
    WriterProcess(const std::string& target, const std::string& bytes) {
        int made[2];
        int go[2];
        if (::pipe(made) != 0) return;
        if (::pipe(go) != 0) {
            ::close(made[0]);
            ::close(made[1]);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(made[0]);
            ::close(go[1]);
            TempFile file(target, 0600);
            const bool written = file.Created() && file.Write(bytes.data(), bytes.size());
            const std::string path = written ? file.Path() : std::string();
            const uint32_t size = static_cast<uint32_t>(path.size());
            (void)!::write(made[1], &size, sizeof size);
            (void)!::write(made[1], path.data(), size);
            char ask = 0;
            // Asked to place, or its parent went: a write cut short, its temporary file left.
            if (::read(go[0], &ask, 1) != 1) ::_exit(2);
            ::_exit(file.Place(Placing::Replace, true) ? 0 : 1);
        }
        ::close(made[1]);
        ::close(go[0]);
        m_go = go[1];
        uint32_t size = 0;
        if (m_pid > 0 && ::read(made[0], &size, sizeof size) == sizeof size && size < 4096) {
            m_tempPath.resize(size);
            if (::read(made[0], m_tempPath.data(), size) != static_cast<ssize_t>(size)) m_tempPath.clear();
        }
        ::close(made[0]);
    }
    ~WriterProcess() {
        if (m_pid > 0) Kill();
        if (m_go >= 0) ::close(m_go);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    // The writer's temporary file; "" when it could not make or write one.
    const std::string& TempPath() const { return m_tempPath; }
    // Has the writer place its file; true when it reports the file placed.
    bool Place() {
        if (m_pid <= 0 || ::write(m_go, "p", 1) != 1) return false;
        int status = 0;
        const bool ended = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Ends the writer as a crash would: its temporary file stays.
    void Kill() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_go = -1;
    std::string m_tempPath;
};
