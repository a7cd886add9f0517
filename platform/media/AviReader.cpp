/*
 * Opens an AVI file, checks its structure and notes where its parts lie, leaving the media data on
 * disk. Open walks the top-level chunks and passes the header list, movie list and index to their
 * parsers; those walk their own ranges through the same Walk. Positions, headers, chunk list and
 * index stay in the members until the next Clear. ReadChunk then fetches one chunk's bytes on
 * demand, so it needs a successful Open first. A failed Open ends in Clear, leaving no half-read
 * state behind.
 */
#include "platform/media/AviReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/media/FourCC.h"
#include "platform/media/RiffBytes.h"

namespace {

constexpr uint32_t kMaxStrfSize = 1 << 20;  // far beyond any real format block

// Returns false so that callers can report and leave in one statement; `error` may be null.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

std::string At(uint64_t offset) {
    return " at " + std::to_string(offset);
}

}  // namespace

AviReader::~AviReader() {
    Clear();
}

void AviReader::Clear() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_fileSize = 0;
    m_main = {};
    m_stream = {};
    m_strf.clear();
    // Zero stands for "not found" in these positions. That works because the file starts with the
    // 12-byte RIFF header, so no chunk inside it can lie at 0.
    m_avihAt = m_strhAt = m_strfAt = m_moviAt = m_idx1At = 0;
    m_chunks.clear();
    m_index.clear();
}

bool AviReader::ReadAt(uint64_t offset, void* out, size_t size) const {
    // Compared by subtraction, since offset + size could wrap around for a large offset.
    if (offset > m_fileSize || size > m_fileSize - offset) return false;
    auto* p = static_cast<uint8_t*>(out);
    while (size > 0) {
        // pread leaves the descriptor's own position alone and may return less than asked, hence
        // the loop. A result of 0 means the file has become shorter since Open and counts as a
        // failure.
        const ssize_t n = ::pread(m_fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Calls `visit` with the id, header position and body size of each chunk between `begin` and
// `end`. A visitor that returns false ends the walk as failed and is expected to have set the
// error itself.
bool AviReader::Walk(uint64_t begin, uint64_t end, const char* where, const ChunkVisitor& visit,
                     std::string* error) const {
    uint64_t pos = begin;
    while (pos < end) {
        uint8_t head[8];
        if (end - pos < 8 || !ReadAt(pos, head, 8))
            return Fail(error, std::string("truncated chunk header in ") + where + At(pos));
        const uint32_t id = GetLE32(head);
        const uint32_t size = GetLE32(head + 4);
        // At least 8 bytes are known to be left here, so the subtraction can't go below zero.
        // Passing this check means the body lies inside the list, which the visitors rely on.
        if (size > end - pos - 8)
            return Fail(error, "chunk '" + FourCCText(id) + "'" + At(pos) + " claims " +
                                   std::to_string(size) + " bytes, " + std::to_string(end - pos - 8) +
                                   " are left in " + where);
        if (!visit(id, pos, size)) return false;
        // An odd body is followed by a padding byte: 5 bytes at position 100 put the next chunk at
        // 100 + 8 + 5 + 1 = 114. If the padding of the last chunk is left out, `pos` lands one
        // past `end` and the loop still stops.
        pos += 8 + static_cast<uint64_t>(size) + (size & 1);
    }
    return true;
}

bool AviReader::Open(const std::string& path, std::string* error) {
    Clear();
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) return Fail(error, "cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Clear();
        return Fail(error, path + " is not a regular file");
    }
    m_fileSize = static_cast<uint64_t>(st.st_size);

    uint8_t riff[12];
    if (!ReadAt(0, riff, sizeof riff) || GetLE32(riff) != MakeFourCC("RIFF") ||
        GetLE32(riff + 8) != MakeFourCC("AVI ")) {
        Clear();
        return Fail(error, path + " is not an AVI file");
    }
    // The stored size doesn't count the id and the size field: 1000 means the list ends at 1008.
    // It must reach at least 12 to hold the type, and bytes after it are not looked at.
    const uint64_t riffEnd = 8 + static_cast<uint64_t>(GetLE32(riff + 4));
    if (riffEnd > m_fileSize || riffEnd < 12) {
        // Clear zeroes m_fileSize, so the value is kept for the message.
        const uint64_t size = m_fileSize;
        Clear();
        return Fail(error, path + " is truncated: its RIFF size asks for " + std::to_string(riffEnd) +
                               " bytes, the file has " + std::to_string(size));
    }

    bool haveHeader = false, haveMovie = false, haveIndex = false;
    const bool walked = Walk(
        12, riffEnd, "the RIFF list",
        [&](uint32_t id, uint64_t pos, uint32_t size) {
            if (id == MakeFourCC("idx1")) {
                // Only the first index counts; later ones are skipped, as are repeated header and
                // movie lists.
                if (haveIndex) return true;
                haveIndex = true;
                m_idx1At = pos;
                return ParseIndex(pos + 8, size, error);
            }
            if (id != MakeFourCC("LIST")) return true;
            // A list's body begins with a 4-byte type, so its chunks start at pos + 12, while its
            // end is still counted from pos + 8.
            uint8_t type[4];
            if (size < 4 || !ReadAt(pos + 8, type, 4)) return Fail(error, "list without a type" + At(pos));
            const uint64_t listEnd = pos + 8 + size;
            if (GetLE32(type) == MakeFourCC("hdrl") && !haveHeader) {
                haveHeader = true;
                return ParseHeaderList(pos + 12, listEnd, error);
            }
            if (GetLE32(type) == MakeFourCC("movi") && !haveMovie) {
                haveMovie = true;
                m_moviAt = pos;
                return ParseMovie(pos + 12, listEnd, error);
            }
            return true;
        },
        error);
    std::string fault;
    if (walked) {
        // Chunks may come in any order, so what is missing can only be told after the whole walk.
        if (!haveHeader || !m_avihAt)
            fault = "no main header";
        else if (!m_strhAt || !m_strfAt)
            fault = "no stream header or stream format";
        else if (!haveMovie)
            fault = "no movie list";
        else if (!haveIndex)
            fault = "no index";
    }
    if (!walked || !fault.empty()) {
        // A failed walk has already left its text in *error, and only the path is put in front; a
        // missing part gets its text here.
        if (!fault.empty() && error)
            *error = path + ": " + fault;
        else if (error)
            *error = path + ": " + *error;
        Clear();
        return false;
    }
    return true;
}

bool AviReader::ParseHeaderList(uint64_t begin, uint64_t end, std::string* error) {
    return Walk(
        begin, end, "the header list",
        [&](uint32_t id, uint64_t pos, uint32_t size) {
            if (id == MakeFourCC("avih") && !m_avihAt) {
                uint8_t h[56];
                // The full 56-byte header must be there, though only its first 40 bytes are kept.
                if (size < sizeof h || !ReadAt(pos + 8, h, sizeof h))
                    return Fail(error, "main header too short" + At(pos));
                m_avihAt = pos;
                m_main = {GetLE32(h),      GetLE32(h + 4),  GetLE32(h + 8),  GetLE32(h + 12),
                          GetLE32(h + 16), GetLE32(h + 20), GetLE32(h + 24), GetLE32(h + 28),
                          GetLE32(h + 32), GetLE32(h + 36)};
                return true;
            }
            // Once a stream header has been found, further lists are passed over, so a file with
            // several streams is described by the first.
            if (id == MakeFourCC("LIST") && !m_strhAt) {
                uint8_t type[4];
                if (size < 4 || !ReadAt(pos + 8, type, 4))
                    return Fail(error, "list without a type" + At(pos));
                if (GetLE32(type) == MakeFourCC("strl"))
                    return ParseStreamList(pos + 12, pos + 8 + size, error);
            }
            return true;
        },
        error);
}

bool AviReader::ParseStreamList(uint64_t begin, uint64_t end, std::string* error) {
    return Walk(
        begin, end, "the stream list",
        [&](uint32_t id, uint64_t pos, uint32_t size) {
            if (id == MakeFourCC("strh") && !m_strhAt) {
                uint8_t h[48];
                if (size < sizeof h || !ReadAt(pos + 8, h, sizeof h))
                    return Fail(error, "stream header too short" + At(pos));
                m_strhAt = pos;
                m_stream = {GetLE32(h),      GetLE32(h + 4),  GetLE32(h + 8),  GetLE16(h + 12),
                            GetLE16(h + 14), GetLE32(h + 16), GetLE32(h + 20), GetLE32(h + 24),
                            GetLE32(h + 28), GetLE32(h + 32), GetLE32(h + 36), GetLE32(h + 40),
                            GetLE32(h + 44)};
                return true;
            }
            if (id == MakeFourCC("strf") && !m_strfAt) {
                if (size > kMaxStrfSize) return Fail(error, "stream format too large" + At(pos));
                // The 8-byte chunk header is kept in front, so the format block itself begins at
                // m_strf[8]. The size limit above keeps a damaged length from asking for a huge
                // buffer.
                m_strf.resize(8 + static_cast<size_t>(size));
                if (!ReadAt(pos, m_strf.data(), m_strf.size()))
                    return Fail(error, "unreadable stream format");
                m_strfAt = pos;
            }
            return true;
        },
        error);
}

bool AviReader::ParseMovie(uint64_t begin, uint64_t end, std::string* error) {
    return Walk(
        begin, end, "the movie list",
        [&](uint32_t id, uint64_t pos, uint32_t size) {
            // Only id, position and size are noted. A list nested in the movie gets a single entry
            // like any chunk, and its contents are not walked.
            m_chunks.push_back({id, pos, size});
            return true;
        },
        error);
}

bool AviReader::ParseIndex(uint64_t begin, uint32_t size, std::string* error) {
    // An entry is four 32-bit values, 16 bytes: a 64-byte index has 4 entries, and 70 bytes are
    // refused.
    if (size % 16 != 0)
        return Fail(error, "index size " + std::to_string(size) + " is not a whole number of entries");
    // Walk has checked that the index fits in the file, so this buffer can't outgrow the file's
    // size.
    std::vector<uint8_t> bytes(size);
    if (!ReadAt(begin, bytes.data(), bytes.size())) return Fail(error, "unreadable index");
    m_index.resize(size / 16);
    for (size_t i = 0; i < m_index.size(); ++i) {
        const uint8_t* e = bytes.data() + 16 * i;
        // The values are kept as stored; nothing here compares them with the chunks found in the
        // movie list.
        m_index[i] = {GetLE32(e), GetLE32(e + 4), GetLE32(e + 8), GetLE32(e + 12)};
    }
    return true;
}

bool AviReader::ReadChunk(const AviChunk& chunk, std::vector<uint8_t>& out, std::string* error) const {
    out.resize(chunk.size);
    // chunk.offset is the position of the header, so the body starts 8 bytes later. On failure
    // `out` is left empty, never partly filled.
    if (m_fd < 0 || !ReadAt(chunk.offset + 8, out.data(), out.size())) {
        out.clear();
        return Fail(error, "cannot read the chunk" + At(chunk.offset));
    }
    return true;
}
