#pragma once
#include <mutex>
#include <string>
#include <vector>

// The files one recording was written into: the one it began in, then each it went on in after a
// full file or a disk that failed and came back. The recording's rollover namer adds every name it
// gives; a file the disk refused at once is removed again by its writer, so of the names given
// those on disk once the recording is finished are the files it wrote. Any thread.
class RecordingFiles {
public:
    explicit RecordingFiles(std::string first) : m_names{std::move(first)} {}

    // A name the recording may go on in; called by the namer on the writing thread.
    void Add(const std::string& path);
    // Once the recording is finished: the first file, then the later ones on disk, in the order
    // they were written. Looks at the disk.
    std::vector<std::string> Written() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_names;
};
