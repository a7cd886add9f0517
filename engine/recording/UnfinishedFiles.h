#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class AviVideoFile;

// The line that tells a file waiting for its disk was finished at last.
std::string FinishedLateLine(const std::string& name, uint32_t frames);

// Video files whose index and final headers the disk refused (a full or failing disk), kept
// open and tried again every kRetryInterval on a thread of their own ("record: unfinished") until
// the disk takes them, so their frames play whole even when their recordings ended meanwhile.
class UnfinishedFiles {
public:
    using NoticeSink = std::function<void(const std::string& line)>;
    static constexpr std::chrono::seconds kRetryInterval{2};

    UnfinishedFiles();
    // Stops the retries; what is still unfinished keeps the headers it last got.
    ~UnfinishedFiles();
    UnfinishedFiles(const UnfinishedFiles&) = delete;
    UnfinishedFiles& operator=(const UnfinishedFiles&) = delete;

    // Takes `file` (open, its close refused); `notice` tells when it is finished. Any thread.
    void Add(std::unique_ptr<AviVideoFile> file, std::string name, NoticeSink notice);
    // The files still waiting for their disk. Any thread.
    std::vector<std::string> Names() const;
    // Closes every file still waiting as it stands, writing nothing more. Any thread.
    void AbandonAll();

private:
    struct Waiting {
        std::unique_ptr<AviVideoFile> file;
        std::string name;
        NoticeSink notice;
    };
    void Run(std::stop_token stop);
    void TryAll();

    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::vector<Waiting> m_waiting;
    std::vector<std::string> m_trying;  // taken out of m_waiting while tried
    std::jthread m_thread;              // started with the first file
};
