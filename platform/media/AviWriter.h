#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/WritableFile.h"

// Format of the one video stream of an AVI file.
struct AviStreamFormat {
    uint32_t handler = 0;       // stream header handler code
    int width = 0;              // pixels
    int height = 0;             // pixels
    int fps = 0;                // stream rate; the scale is 1
    bool uncompressed = false;  // frames are '00db' chunks instead of '00dc'
    std::vector<uint8_t> strf;  // stream format data: the bitmap header and what follows it
};

// Writes one AVI file of one video stream in the fixed layout the clip merge reads back:
//   0 "RIFF" size "AVI ", 12 "LIST" hdrl, 24 'avih' (56 bytes), 88 "LIST" strl, 100 'strh' (56 bytes),
//   164 'strf', then 'JUNK' up to 4084 (6128 when the headers pass 2048 bytes), "LIST" movi there with
//   the first frame chunk at 4096 (6140), and 'idx1' right after the movie list.
// Sizes stay 32-bit: the whole file, index included, never passes the size limit.
// Every two seconds of frames the headers are brought up to date (sizes and frame counts, no index
// yet), so a file cut by a crash or a power loss still plays for as long as it was written.
// Not thread-safe: the owner serialises calls.
class AviWriter {
public:
    static constexpr uint64_t kMaxFileSize = 2'000'000'000;
    static constexpr uint32_t kAvihOffset = 24;
    static constexpr uint32_t kStrhOffset = 100;
    static constexpr uint32_t kStrfOffset = 164;
    static constexpr uint32_t kMoviOffset = 4084;      // the movie list when the headers end by 2048
    static constexpr uint32_t kMoviOffsetLong = 6128;  // ... and when they end later
    static constexpr uint32_t kIndexKeyFrame = 0x10;   // index flag of a key frame
    static constexpr uint32_t kMainFlagHasIndex = 0x10;

    enum class Result {
        Ok,      // the frame is in the file
        Full,    // the frame would take the file past the size limit; nothing written, still open
        Failed,  // the write failed (a full disk, a disk gone): the file still holds the frames before
                 // and stays open, for Close or Abandon
    };

    explicit AviWriter(FileOpener opener = OpenWritableFile);
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Test seam: a smaller limit than kMaxFileSize (larger values are capped to it).
    void SetSizeLimit(uint64_t bytes);

    // Creates `path` and writes the headers. False (file removed) on a bad format or any failure.
    bool Open(const std::string& path, const AviStreamFormat& format, std::string* error = nullptr);
    // Appends one frame chunk and its index entry.
    Result WriteFrame(const uint8_t* data, size_t size, bool keyframe, std::string* error = nullptr);
    // Writes the index and the final header values, then closes. When the index cannot be
    // written, the headers tell the movie list's true size without an index flag, so players read
    // every frame without it (false, closed). When not even the headers can be written, the file
    // stays open and untouched, so Close may be tried again once the disk answers (false, still
    // open). True and nothing done when not open.
    [[nodiscard]] bool Close(std::string* error = nullptr);
    // As Close, but a file whose index the disk refuses (a full disk) stays open, its headers
    // brought up to every frame written (players read them without an index), so CloseWhole may be
    // tried again once the disk has room (false, still open).
    [[nodiscard]] bool CloseWhole(std::string* error = nullptr);
    // Closes without writing anything more: the file keeps the frames and the headers it has. A
    // close the system refuses sets LastError.
    void Abandon();

    bool IsOpen() const { return m_file != nullptr; }
    // The system's error number of the last write or close that failed (ENOSPC: the disk is full).
    int LastError() const { return m_lastError; }
    uint32_t Frames() const { return static_cast<uint32_t>(m_index.size()); }
    // What the file would measure if closed now.
    uint64_t ClosedSize() const;
    const std::string& Path() const { return m_path; }

private:
    struct IndexEntry {
        uint32_t id, flags, offset, size;
    };
    // The headers for the frames written so far; `indexed`: with 'idx1' right after the movie list.
    std::vector<uint8_t> BuildHeader(bool indexed) const;
    bool Finish(std::string* error, bool whole);
    void Reset();

    FileOpener m_opener;
    uint64_t m_limit = kMaxFileSize;
    std::unique_ptr<WritableFile> m_file;
    std::string m_path;
    AviStreamFormat m_format;
    uint32_t m_chunkId = 0;
    uint32_t m_moviOffset = 0;  // file position of the movie list's "LIST"
    uint64_t m_end = 0;         // end of the movie data written so far
    uint32_t m_maxChunk = 0;
    std::vector<IndexEntry> m_index;
    int m_lastError = 0;
};
