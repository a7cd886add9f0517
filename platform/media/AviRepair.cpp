#include "platform/media/AviRepair.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"
#include "platform/media/RiffBytes.h"

namespace {

// Field positions inside the data of 'avih' and 'strh'.
constexpr uint64_t kAvihFlags = 12, kAvihTotalFrames = 16, kAvihStreams = 24, kAvihBuffer = 28;
constexpr uint64_t kStrhScale = 20, kStrhRate = 24, kStrhLength = 32, kStrhBuffer = 36;

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

bool ReadAt(int fd, uint64_t at, void* out, size_t size) {
    auto* p = static_cast<uint8_t*>(out);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        at += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteAt(int fd, uint64_t at, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        at += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadU32(int fd, uint64_t at, uint32_t& value) {
    uint8_t b[4];
    if (!ReadAt(fd, at, b, 4)) return false;
    value = GetLE32(b);
    return true;
}

bool WriteU32(int fd, uint64_t at, uint32_t value) {
    uint8_t b[4];
    PutLE32(b, value);
    return WriteAt(fd, at, b, 4);
}

// "00dc", "01wb": a stream's data chunk, two digits and two letters.
bool IsStreamChunk(uint32_t id) {
    const auto c = [id](int i) { return static_cast<unsigned char>(id >> (8 * i)); };
    return std::isdigit(c(0)) && std::isdigit(c(1)) && std::isalpha(c(2)) && std::isalpha(c(3));
}

AviRepair Outcome(AviRepair r, AviRepair::Result result, std::string reason = {}) {
    r.result = result;
    r.reason = std::move(reason);
    return r;
}

// Where the headers and the movie list are, and whether an index already ends the file.
struct Layout {
    uint64_t avih = 0, strh = 0, movi = 0;  // chunk header positions; 0: not found
    bool indexed = false;                   // an 'idx1', an OpenDML index or a second RIFF list
    std::string fault;                      // why the file is not one to finish
};

// Finds the 'avih' and the first 'strh' inside the header list, and any OpenDML index.
void ReadHeaderList(int fd, uint64_t begin, uint64_t end, Layout& layout) {
    uint64_t pos = begin;
    while (pos + 8 <= end) {
        uint32_t id = 0, size = 0, type = 0;
        if (!ReadU32(fd, pos, id) || !ReadU32(fd, pos + 4, size) || size > end - pos - 8) return;
        if (id == MakeFourCC("avih") && size >= 56 && !layout.avih) layout.avih = pos;
        if (id == MakeFourCC("strh") && size >= 40 && !layout.strh) layout.strh = pos;
        if (id == MakeFourCC("indx")) layout.indexed = true;
        if (id == MakeFourCC("LIST") && size >= 4 && ReadU32(fd, pos + 8, type)) {
            if (type == MakeFourCC("odml")) layout.indexed = true;
            if (type == MakeFourCC("strl")) ReadHeaderList(fd, pos + 12, pos + 8 + size, layout);
        }
        pos += 8 + uint64_t{size} + (size & 1);
    }
}

// Walks the chunks of the RIFF list by their sizes, up to the end of the file rather than the
// RIFF size, which a cut file has stale.
Layout ReadLayout(int fd, uint64_t fileSize) {
    Layout layout;
    uint64_t pos = 12;
    while (pos + 8 <= fileSize) {
        uint32_t id = 0, size = 0, type = 0;
        if (!ReadU32(fd, pos, id) || !ReadU32(fd, pos + 4, size)) break;
        const uint64_t end = pos + 8 + size;
        if (id == MakeFourCC("idx1")) {
            layout.indexed = true;
            return layout;
        }
        if (id == MakeFourCC("RIFF")) {  // an OpenDML continuation: indexed its own way
            layout.indexed = true;
            return layout;
        }
        if (id == MakeFourCC("LIST") && size >= 4 && ReadU32(fd, pos + 8, type)) {
            if (type == MakeFourCC("hdrl") && !layout.avih) {
                if (end > fileSize) {
                    layout.fault = "its headers are cut";
                    return layout;
                }
                ReadHeaderList(fd, pos + 12, end, layout);
                if (layout.indexed) return layout;
            } else if (type == MakeFourCC("movi") && !layout.movi) {
                layout.movi = pos;
            }
        }
        if (end > fileSize) break;  // the movie list a cut left open, or the part-written chunk after it
        pos = end + (size & 1);
    }
    if (!layout.avih || !layout.strh)
        layout.fault = "it has no main or stream header";
    else if (!layout.movi)
        layout.fault = "it has no movie list";
    return layout;
}

}  // namespace

AviRepair RepairAvi(const std::string& path) {
    AviRepair r;
    r.path = path;
    // Read first: a whole file is never opened for writing, so a read-only one is no fault.
    const Descriptor reading(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    int fd = reading.Get();
    if (fd < 0)
        return Outcome(r, AviRepair::Result::LeftAlone,
                       std::string("cannot open it: ") + std::strerror(errno));
    // A recorder holds its file locked while it writes: a second program's recording in this
    // folder is left to it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return Outcome(r, errno == EWOULDBLOCK ? AviRepair::Result::InUse : AviRepair::Result::LeftAlone,
                       std::string("cannot lock it: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Outcome(r, AviRepair::Result::LeftAlone, "it is not a regular file");
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    uint32_t riff = 0, form = 0;
    if (fileSize < 12 || !ReadU32(fd, 0, riff) || !ReadU32(fd, 8, form) || riff != MakeFourCC("RIFF") ||
        form != MakeFourCC("AVI "))
        return Outcome(r, AviRepair::Result::LeftAlone, "it is not an AVI file");
    if (fileSize > std::numeric_limits<uint32_t>::max())
        return Outcome(r, AviRepair::Result::LeftAlone, "it is larger than an AVI file's sizes can tell");

    const Layout layout = ReadLayout(fd, fileSize);
    if (layout.indexed) return Outcome(r, AviRepair::Result::Whole);
    if (!layout.fault.empty()) return Outcome(r, AviRepair::Result::LeftAlone, layout.fault);
    uint32_t streams = 0, scale = 0, rate = 0;
    if (!ReadU32(fd, layout.avih + 8 + kAvihStreams, streams) ||
        !ReadU32(fd, layout.strh + 8 + kStrhScale, scale) || !ReadU32(fd, layout.strh + 8 + kStrhRate, rate))
        return Outcome(r, AviRepair::Result::LeftAlone, "its headers cannot be read");
    if (streams != 1)
        return Outcome(r, AviRepair::Result::LeftAlone, "it holds " + std::to_string(streams) + " streams");

    const Descriptor writing(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat again {};
    if (writing.Get() < 0 || ::fstat(writing.Get(), &again) != 0 || again.st_ino != st.st_ino ||
        again.st_dev != st.st_dev)
        return Outcome(r, AviRepair::Result::LeftAlone,
                       std::string("cannot write it: ") + std::strerror(errno));
    fd = writing.Get();  // the lock stays with the reading descriptor until the end

    // The frame chunks wholly in the file, from the start of the movie list; what follows the last
    // one is a frame the cut caught part-way.
    const uint64_t dataAt = layout.movi + 8;  // offsets count from the list's "movi"
    std::vector<uint8_t> index(8);
    uint64_t pos = layout.movi + 12;
    uint32_t frames = 0, biggest = 0;
    while (pos + 8 <= fileSize) {
        uint32_t id = 0, size = 0;
        if (!ReadU32(fd, pos, id) || !ReadU32(fd, pos + 4, size) || size > fileSize - pos - 8) break;
        if (IsStreamChunk(id)) {
            uint8_t e[16];
            PutLE32(e, id);
            PutLE32(e + 4, AviWriter::kIndexKeyFrame);
            PutLE32(e + 8, static_cast<uint32_t>(pos - dataAt));
            PutLE32(e + 12, size);
            index.insert(index.end(), e, e + 16);
            ++frames;
            biggest = std::max(biggest, size);
        } else if (id != MakeFourCC("JUNK")) {
            break;
        }
        pos += 8 + uint64_t{size} + (size & 1);
    }
    const uint64_t end = pos + index.size();
    if (end > std::numeric_limits<uint32_t>::max())
        return Outcome(r, AviRepair::Result::LeftAlone, "its index would take it past an AVI file's sizes");
    PutLE32(index.data(), MakeFourCC("idx1"));
    PutLE32(index.data() + 4, static_cast<uint32_t>(index.size() - 8));

    // The index first, then the headers that point at it: a finish cut before the headers leaves
    // the movie list open, and the next one starts over.
    uint32_t flags = 0, avihBuffer = 0, strhBuffer = 0;
    const bool done =
        WriteAt(fd, pos, index.data(), index.size()) && ::ftruncate(fd, static_cast<off_t>(end)) == 0 &&
        ::fdatasync(fd) == 0 && ReadU32(fd, layout.avih + 8 + kAvihFlags, flags) &&
        ReadU32(fd, layout.avih + 8 + kAvihBuffer, avihBuffer) &&
        ReadU32(fd, layout.strh + 8 + kStrhBuffer, strhBuffer) &&
        WriteU32(fd, 4, static_cast<uint32_t>(end - 8)) &&
        WriteU32(fd, layout.movi + 4, static_cast<uint32_t>(pos - layout.movi - 8)) &&
        WriteU32(fd, layout.avih + 8 + kAvihFlags, flags | AviWriter::kMainFlagHasIndex) &&
        WriteU32(fd, layout.avih + 8 + kAvihTotalFrames, frames) &&
        WriteU32(fd, layout.avih + 8 + kAvihBuffer, std::max(avihBuffer, biggest)) &&
        WriteU32(fd, layout.strh + 8 + kStrhLength, frames) &&
        WriteU32(fd, layout.strh + 8 + kStrhBuffer, std::max(strhBuffer, biggest)) && ::fdatasync(fd) == 0;
    if (!done) return Outcome(r, AviRepair::Result::Failed, std::strerror(errno));
    r.frames = frames;
    r.seconds = rate > 0 ? static_cast<double>(frames) * scale / rate : 0;
    return Outcome(r, AviRepair::Result::Finished);
}

std::vector<AviRepair> RepairAviFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".avi" && it->is_regular_file(ec)) names.push_back(it->path().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<AviRepair> repairs;
    for (const std::string& name : names) {
        AviRepair repair = RepairAvi(name);
        if (repair.result != AviRepair::Result::Whole && repair.result != AviRepair::Result::InUse)
            repairs.push_back(std::move(repair));
    }
    return repairs;
}

std::string AviRepairLine(const AviRepair& repair) {
    switch (repair.result) {
        case AviRepair::Result::Finished: {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.1f", repair.seconds);
            return "The video file " + repair.path +
                   " that the last run left unfinished is finished: " + std::to_string(repair.frames) +
                   " frames, " + seconds + " seconds.";
        }
        case AviRepair::Result::Failed:
            return "Failed to finish the video file " + repair.path +
                   " that the last run left unfinished: " + repair.reason + ".";
        case AviRepair::Result::LeftAlone:
            return "The video file " + repair.path +
                   " cannot be finished; it is left as it is: " + repair.reason + ".";
        case AviRepair::Result::Whole:
        case AviRepair::Result::InUse:
            break;
    }
    return {};
}
