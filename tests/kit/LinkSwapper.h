#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>

// Another process that, the moment a file is made at `path` (its maker's open still held by the
// kernel), keeps that file under a second name and puts a link to `victim` at `path`: what someone
// who may write the folder does to have a program that reopens the name write where the link
// points. Once only. Needs the right to watch the file system (fanotify); Running() says whether
// it could.
class LinkSwapper {
public:
    LinkSwapper(const std::string& path, const std::string& victim) {
        const int watch = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
        if (watch < 0) return;
        const std::string folder = path.substr(0, path.rfind('/'));
        if (::fanotify_mark(watch, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                            folder.c_str()) != 0) {
            ::close(watch);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            bool swapped = false;
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(watch, buffer, sizeof buffer);
                if (n <= 0) continue;
                auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
                for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                    char opened[PATH_MAX] = {};
                    const std::string link = "/proc/self/fd/" + std::to_string(event->fd);
                    const ssize_t size = ::readlink(link.c_str(), opened, sizeof opened - 1);
                    if (!swapped && size > 0 && path == std::string(opened, static_cast<size_t>(size))) {
                        swapped = true;
                        const std::string staged = path + "-staged-link";
                        (void)!::link(path.c_str(), (path + "-kept").c_str());
                        (void)!::symlink(victim.c_str(), staged.c_str());
                        (void)!::rename(staged.c_str(), path.c_str());
                    }
                    const fanotify_response allow{event->fd, FAN_ALLOW};
                    (void)!::write(watch, &allow, sizeof allow);
                    ::close(event->fd);
                }
            }
        }
        ::close(watch);
    }
    ~LinkSwapper() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

    bool Running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};
