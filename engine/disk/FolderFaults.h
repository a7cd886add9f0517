#pragma once
#include <functional>
#include <set>
#include <string>

// The folders the program cannot write. Each is told in the log once a run, and a folder whose
// permissions or read-only mount refuse every file gets a box once a run (none while leaving),
// so a folder that turns read-only does not raise a box for every snapshot and recording. UI
// thread.
class FolderFaults {
public:
    struct Host {
        std::function<std::string()> title;  // the product's name the advice gives
        std::function<void(const std::string& line)> log;
        std::function<void(const std::string& text)> box;     // waits for its answer
        std::function<void(const std::string& text)> notice;  // does not hold the window
        std::function<bool()> exiting;
        // Whether a file can be made in the folder, else errno in `error`; empty: the disk's.
        std::function<bool(const std::string& folder, int* error)> writable;
    };

    explicit FolderFaults(Host host) : m_host(std::move(host)) {}

    // False, with the folder and the reason logged and shown in a box, when no file can be made
    // in `folder` (a user who may not write it, a read-only disk).
    bool CheckWritable(const std::string& folder);
    // After a write into `folder` failed: whether the folder itself cannot be written. Then its
    // reason is logged (once a run for each folder), and when its permissions or a read-only mount
    // refuse the write, the box is shown, once a run and without holding the window.
    bool ReportWriteFailure(const std::string& folder);
    // Logs `text` of `folder`, unless a line of that folder was logged this run.
    void LogOnce(const std::string& folder, const std::string& text);

private:
    bool Writable(const std::string& folder, int& error) const;

    Host m_host;
    bool m_boxShown = false;
    std::set<std::string> m_logged;
};
