#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/recording/FileClose.h"

// The log lines of each camera, in the order of its events: a line that tells how a file ended
// waits for the file to be finished, and the camera's lines after it wait behind it, so the log
// never says a recording started again before it says how the last one ended. UI thread.
class CameraLines {
public:
    // The line's text, with the result of the close it waited for (0 when it waited for none).
    using Line = std::function<std::string(int result)>;
    using Sink = std::function<void(const std::string& line)>;
    // Runs `then` with the close's result once `close` has run (the recorder's AfterClose).
    using AfterClose =
        std::function<void(std::shared_ptr<const FileClose> close, std::function<void(int)> then)>;

    CameraLines(Sink log, AfterClose afterClose)
        : m_log(std::move(log)), m_afterClose(std::move(afterClose)) {}

    // Logs `line` of `camera` once `after` (when given) is finished, and never before a line of the
    // camera logged earlier.
    void Log(const std::string& camera, std::shared_ptr<const FileClose> after, Line line);
    // How many lines of `camera` wait.
    size_t Waiting(const std::string& camera) const;

private:
    void LogDue(const std::string& camera);

    struct Held {
        std::shared_ptr<const FileClose> after;
        Line line;
    };
    Sink m_log;
    AfterClose m_afterClose;
    std::map<std::string, std::deque<Held>> m_lines;
};
