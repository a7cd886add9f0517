#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// 'avih' of an AVI file, field by field.
struct AviMainHeader {
    uint32_t microSecPerFrame = 0;
    uint32_t maxBytesPerSec = 0;
    uint32_t paddingGranularity = 0;
    uint32_t flags = 0;
    uint32_t totalFrames = 0;
    uint32_t initialFrames = 0;
    uint32_t streams = 0;
    uint32_t suggestedBufferSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The first stream's 'strh'.
struct AviStreamHeader {
    uint32_t type = 0;
    uint32_t handler = 0;
    uint32_t flags = 0;
    uint16_t priority = 0;
    uint16_t language = 0;
    uint32_t initialFrames = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t suggestedBufferSize = 0;
    uint32_t quality = 0;
    uint32_t sampleSize = 0;
};

// A chunk inside the movie list: its id, the file position of its 8-byte header, its data size.
struct AviChunk {
    uint32_t id = 0;
    uint64_t offset = 0;
    uint32_t size = 0;
};

// One 16-byte 'idx1' entry as stored.
struct AviIndexEntry {
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// Reads the structure of an AVI file (RIFF "AVI ", one video stream). Every size is checked
// against the bytes of its parent and of the file before it is followed or allocated: a
// truncated or hostile file is an error, never a read past the end. Owns an open file until
// destroyed or reopened.
class AviReader {
public:
    AviReader() = default;
    ~AviReader();
    AviReader(const AviReader&) = delete;
    AviReader& operator=(const AviReader&) = delete;

    // Opens and checks `path`: the RIFF header, 'hdrl' with 'avih', 'strl' with 'strh' and 'strf',
    // the movie list and 'idx1'. False with a message in `error` on the first fault.
    bool Open(const std::string& path, std::string* error = nullptr);

    uint64_t FileSize() const { return m_fileSize; }
    const AviMainHeader& MainHeader() const { return m_main; }
    const AviStreamHeader& StreamHeader() const { return m_stream; }
    // The whole 'strf' chunk as stored: id, size field and data.
    const std::vector<uint8_t>& StrfChunk() const { return m_strf; }
    // File positions of the 'avih', 'strh' and 'strf' chunk headers, of the movie list's "LIST"
    // and of the 'idx1' chunk header.
    uint64_t AvihOffset() const { return m_avihAt; }
    uint64_t StrhOffset() const { return m_strhAt; }
    uint64_t StrfOffset() const { return m_strfAt; }
    uint64_t MoviOffset() const { return m_moviAt; }
    uint64_t IndexOffset() const { return m_idx1At; }
    // Every chunk of the movie list in file order (lists inside it are listed, not entered).
    const std::vector<AviChunk>& Chunks() const { return m_chunks; }
    const std::vector<AviIndexEntry>& Index() const { return m_index; }

    // Reads a chunk's data (from Chunks()). False on a read failure.
    bool ReadChunk(const AviChunk& chunk, std::vector<uint8_t>& out, std::string* error = nullptr) const;

private:
    // Calls `visit(id, position, size)` for each chunk between `begin` and `end`, after checking that
    // its header and data lie inside them. Stops with false on a fault or when `visit` says so.
    using ChunkVisitor = std::function<bool(uint32_t id, uint64_t pos, uint32_t size)>;
    bool Walk(uint64_t begin, uint64_t end, const char* where, const ChunkVisitor& visit,
              std::string* error) const;
    bool ReadAt(uint64_t offset, void* out, size_t size) const;
    bool ParseHeaderList(uint64_t begin, uint64_t end, std::string* error);
    bool ParseStreamList(uint64_t begin, uint64_t end, std::string* error);
    bool ParseMovie(uint64_t begin, uint64_t end, std::string* error);
    bool ParseIndex(uint64_t begin, uint32_t size, std::string* error);
    void Clear();

    int m_fd = -1;
    uint64_t m_fileSize = 0;
    AviMainHeader m_main;
    AviStreamHeader m_stream;
    std::vector<uint8_t> m_strf;
    uint64_t m_avihAt = 0, m_strhAt = 0, m_strfAt = 0, m_moviAt = 0, m_idx1At = 0;
    std::vector<AviChunk> m_chunks;
    std::vector<AviIndexEntry> m_index;
};
