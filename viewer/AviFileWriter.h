#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/media/AviVideoFile.h"
#include "platform/media/Frame.h"
#include "platform/media/WritableFile.h"

namespace kelview {

// One slot's recording: 24-bit frames of the initialised size in, frames compressed by the
// compressor the settings name, one AVI file out. Reused for every recording of its slot. Not
// thread-safe: its owner makes every call (the slot's recording thread while a recording runs).
class CAviFileWriter {
public:
    CAviFileWriter();

    void SetCodec(const std::string& name, uint32_t handler, uint32_t streamType);
    // Frames a second the stream declares, held to 1..kMaxRate.
    static constexpr int kMaxRate = 60;
    void SetRate(int fps) { m_rate = fps; }
    void InitFrameFormat(int width, int height);
    void SetFileName(const std::string& name) { m_fileName = name; }
    // Appends ".avi" unless the name already ends in it, in any letter case.
    void EnsureExtension();
    // Names the file a recording continues in when the current one reaches the AVI size limit
    // (just under 2 GB); without it the recording ends there.
    using RolloverNamer = std::function<std::string()>;
    void SetRolloverNamer(RolloverNamer namer) { m_namer = std::move(namer); }
    // Test seams: a smaller size limit for the files opened from now on, and where they are created
    // (a new file each, never one replaced).
    void SetSizeLimitForTest(uint64_t bytes) { m_sizeLimit = bytes; }
    void SetFileOpenerForTest(FileOpener opener) { m_opener = std::move(opener); }

    // Creates the file as a new one, at the name set or, when that is taken, at the first free of
    // NAME-1.avi, NAME-2.avi, ... (FileName() tells which): 0 on success, -1 on failure with StatusText()
    // telling why. A code with no compressor here records with the default one and tells so in Notice().
    int Open();
    // Appends one frame of the initialised size (a frame of another size is scaled to it). 1 when
    // not open (nothing written), else 0 when written, -1 when the write failed. A frame that does
    // not fit the file closes it and goes into a new file from the namer (FileName() tells which).
    int AddFrame(const Frame& frame);
    // Finishes and closes the file; nothing when not open.
    void Release();

    bool IsOpen() const { return m_file && m_file->IsOpen(); }
    const std::string& FileName() const { return m_fileName; }
    const std::string& StatusText() const { return m_status; }
    const std::string& Notice() const { return m_notice; }
    int Rate() const { return m_rate; }

private:
    std::string m_fileName = "Untitled.avi";
    int m_rate = 10;
    int m_width = 0;
    int m_height = 0;
    std::string m_codecName;
    uint32_t m_handler = 0;
    uint32_t m_streamType = 0;
    std::string m_status;
    std::string m_notice;
    std::unique_ptr<AviVideoFile> m_file;
    RolloverNamer m_namer;
    uint64_t m_sizeLimit = 0;  // 0: the writer's own
    FileOpener m_opener = CreateNewWritableFile;

    int Rollover(const Frame& frame);
};

// A copy of `frame` scaled to width x height (nearest pixel); an empty frame stays empty.
Frame ScaleFrame(const Frame& frame, int width, int height);

}  // namespace kelview
