#include "engine/cache/ClipMerge.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <system_error>

#include "platform/media/AviReader.h"
#include "platform/media/FourCC.h"
#include "platform/media/RiffBytes.h"

namespace {

constexpr uint32_t kStrfAt = AviWriter::kStrfOffset;  // 164
// The headers before the 'JUNK' chunk may end at most here, so the movie list still fits at 6128.
constexpr uint32_t kLongHeadersEnd = AviWriter::kMoviOffsetLong - 8;

bool IsFrameChunk(uint32_t id) {
    return id == MakeFourCC("00dc") || id == MakeFourCC("00db");
}

// One readable piece of the merge (a segment or the clip): its stream values and the frame chunks
// it gives, each paired with its index entry.
struct Piece {
    std::string path;
    AviReader reader;
    uint32_t flags = 0, width = 0, height = 0, handler = 0, fps = 0;
    uint32_t bytesPerSec = 0, bufferSize = 0;
    std::vector<uint8_t> strf;  // the whole 'strf' chunk as stored, padded to even length
    std::vector<AviChunk> frames;
    std::vector<AviIndexEntry> entries;

    uint64_t CopiedBytes() const {
        uint64_t n = 0;
        for (const AviChunk& c : frames) n += 8 + uint64_t{c.size} + (c.size & 1);
        return n;
    }
};

// Opens and checks a piece; false with the reason when it cannot serve.
bool ReadPiece(const std::string& path, Piece& piece, std::string& why) {
    piece.path = path;
    if (!piece.reader.Open(path, &why)) return false;
    const AviMainHeader& main = piece.reader.MainHeader();
    const AviStreamHeader& stream = piece.reader.StreamHeader();
    if (stream.type != MakeFourCC("vids")) {
        why = "its first stream is not video";
        return false;
    }
    if (stream.scale == 0 || stream.rate / stream.scale == 0) {
        why = "it has no frame rate";
        return false;
    }
    piece.flags = main.flags;
    piece.width = main.width;
    piece.height = main.height;
    piece.handler = stream.handler;
    piece.fps = stream.rate / stream.scale;
    piece.bytesPerSec = main.maxBytesPerSec;
    piece.bufferSize = stream.suggestedBufferSize;

    piece.strf = piece.reader.StrfChunk();
    if (piece.strf.size() % 2) piece.strf.push_back(0);  // keeps every later chunk at an even offset
    if (kStrfAt + piece.strf.size() > kLongHeadersEnd) {
        why = "its stream format of " + std::to_string(piece.strf.size()) + " bytes is too large";
        return false;
    }

    // Frame chunks from the start of the movie list; an 'ix00' first is passed over, padding
    // skipped, anything else ends the frames.
    const auto& chunks = piece.reader.Chunks();
    size_t i = !chunks.empty() && chunks[0].id == MakeFourCC("ix00") ? 1 : 0;
    for (; i < chunks.size(); ++i) {
        const uint32_t id = chunks[i].id;
        if (IsFrameChunk(id))
            piece.frames.push_back(chunks[i]);
        else if (id != MakeFourCC("JUNK") && id != MakeFourCC("junk"))
            break;
    }
    // The index entries from the first frame entry on, as many as the piece has frames.
    const auto& index = piece.reader.Index();
    const auto first =
        std::find_if(index.begin(), index.end(), [](const AviIndexEntry& e) { return IsFrameChunk(e.id); });
    piece.entries.assign(first, index.end());
    const size_t count = std::min({size_t{main.totalFrames}, piece.entries.size(), piece.frames.size()});
    piece.frames.resize(count);
    piece.entries.resize(count);
    for (size_t k = 0; k < count; ++k) {
        if (piece.entries[k].id != piece.frames[k].id || piece.entries[k].size != piece.frames[k].size) {
            why = "its index does not match frame " + std::to_string(k);
            return false;
        }
    }
    return true;
}

// Why a piece cannot join the clip's stream; empty when it can.
std::string Mismatch(const Piece& clip, const Piece& piece) {
    if (piece.width != clip.width || piece.height != clip.height)
        return "its picture is " + std::to_string(piece.width) + " x " + std::to_string(piece.height) +
               ", the clip's " + std::to_string(clip.width) + " x " + std::to_string(clip.height);
    if (piece.handler != clip.handler || piece.strf != clip.strf)
        return "its codec " + FourCCText(piece.handler) + " differs from the clip's " +
               FourCCText(clip.handler);
    if (piece.fps != clip.fps) return "its frame rate differs from the clip's";
    if (piece.flags != clip.flags) return "its header flags differ from the clip's";
    return {};
}

// The stream values of the merged file.
struct MergedStream {
    const Piece* format;  // the clip: handler, flags, size, rate, 'strf'
    uint32_t bytesPerSec = 0, bufferSize = 0, frames = 0;

    uint32_t HeadersEnd() const { return kStrfAt + static_cast<uint32_t>(format->strf.size()); }
    uint32_t MoviAt() const {
        return HeadersEnd() <= 2048 ? AviWriter::kMoviOffset : AviWriter::kMoviOffsetLong;
    }
};

// Every byte before the first frame chunk. `end` is the end of the movie data, `indexBytes` the
// length of the index after it.
std::vector<uint8_t> BuildHeader(const MergedStream& s, uint64_t end, uint32_t indexBytes) {
    const Piece& f = *s.format;
    const uint32_t b = s.HeadersEnd();
    const uint32_t movi = s.MoviAt();
    std::vector<uint8_t> h(movi + 12, 0);
    auto fcc = [&](size_t at, const char(&code)[5]) { PutLE32(&h[at], MakeFourCC(code)); };
    auto u32 = [&](size_t at, uint64_t v) { PutLE32(&h[at], static_cast<uint32_t>(v)); };

    fcc(0, "RIFF");
    u32(4, end + 8 + indexBytes - 8);
    fcc(8, "AVI ");
    fcc(12, "LIST");
    u32(16, b - 20);
    fcc(20, "hdrl");
    fcc(24, "avih");
    u32(28, 56);
    u32(32, static_cast<uint32_t>(1000000.0 / f.fps));
    u32(36, s.bytesPerSec);
    u32(40, 1);  // padding granularity
    u32(44, f.flags);
    u32(48, s.frames);
    u32(56, 1);  // streams
    u32(60, s.bufferSize);
    u32(64, f.width);
    u32(68, f.height);
    fcc(88, "LIST");
    u32(92, b - 96);
    fcc(96, "strl");
    fcc(100, "strh");
    u32(104, 56);
    fcc(108, "vids");
    u32(112, f.handler);
    u32(128, 1);  // scale
    u32(132, f.fps);
    u32(140, s.frames);
    u32(148, 10000);  // quality
    std::copy(f.strf.begin(), f.strf.end(), h.begin() + kStrfAt);
    fcc(b, "JUNK");
    u32(b + 4, movi - b - 8);
    fcc(movi, "LIST");
    u32(movi + 4, end - movi - 8);
    fcc(movi + 8, "movi");
    return h;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using StdFile = std::unique_ptr<std::FILE, FileCloser>;

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Writes the merged file and renames it over the clip. The pieces are checked already.
class MergeWriter {
public:
    MergeWriter(const ClipMergeJob& job, std::stop_token stop) : m_job(job), m_stop(std::move(stop)) {}
    ~MergeWriter() {
        if (m_out) m_out->Close();
        m_index.reset();
        if (!m_done) RemoveFile(m_temp);
        RemoveFile(m_job.indexFile);
    }

    MergeOutcome Write(const MergedStream& stream, const std::vector<const Piece*>& pieces,
                       std::string& why) {
        m_temp = MergedTempPath(m_job.clipFile);
        m_index.reset(std::fopen(m_job.indexFile.c_str(), "wb+"));
        if (!m_index) {
            why = "cannot create " + m_job.indexFile;
            return MergeOutcome::Failed;
        }
        m_out = m_job.opener(m_temp, &why);
        if (!m_out) return MergeOutcome::Failed;

        // The header is written last, when the sizes are known; the frames start right after it.
        uint64_t end = stream.MoviAt() + 12;
        std::vector<uint8_t> data;
        for (const Piece* piece : pieces) {
            for (size_t k = 0; k < piece->frames.size(); ++k) {
                if (m_stop.stop_requested()) return MergeOutcome::Stopped;
                const AviChunk& chunk = piece->frames[k];
                if (!piece->reader.ReadChunk(chunk, data, &why)) {
                    why = piece->path + ": " + why;
                    return MergeOutcome::Failed;
                }
                uint8_t head[8], entry[16];
                PutLE32(head, chunk.id);
                PutLE32(head + 4, chunk.size);
                const uint8_t pad = 0;
                if (!m_out->WriteAt(end, {{head, 8}, {data.data(), data.size()}, {&pad, chunk.size & 1u}})) {
                    why = "cannot write " + m_temp;
                    return MergeOutcome::Failed;
                }
                const AviIndexEntry& e = piece->entries[k];
                PutLE32(entry, e.id);
                PutLE32(entry + 4, e.flags);
                PutLE32(entry + 8, static_cast<uint32_t>(end));  // where the chunk now is
                PutLE32(entry + 12, e.size);
                if (std::fwrite(entry, 1, sizeof entry, m_index.get()) != sizeof entry) {
                    why = "cannot write " + m_job.indexFile;
                    return MergeOutcome::Failed;
                }
                end += 8 + uint64_t{chunk.size} + (chunk.size & 1);
            }
        }
        return Finish(stream, end, why);
    }

private:
    MergeOutcome Finish(const MergedStream& stream, uint64_t end, std::string& why) {
        std::vector<uint8_t> index(16 * size_t{stream.frames});
        if (std::fflush(m_index.get()) != 0 || std::fseek(m_index.get(), 0, SEEK_END) != 0 ||
            std::ftell(m_index.get()) != static_cast<long>(index.size()) ||
            std::fseek(m_index.get(), 0, SEEK_SET) != 0 ||
            std::fread(index.data(), 1, index.size(), m_index.get()) != index.size()) {
            why = "cannot read back " + m_job.indexFile;
            return MergeOutcome::Failed;
        }
        uint8_t head[8];
        PutLE32(head, MakeFourCC("idx1"));
        PutLE32(head + 4, static_cast<uint32_t>(index.size()));
        const std::vector<uint8_t> header = BuildHeader(stream, end, static_cast<uint32_t>(index.size()));
        if (!m_out->WriteAt(end, {{head, 8}, {index.data(), index.size()}}) ||
            !m_out->WriteAt(0, {{header.data(), header.size()}}) || !m_out->Close()) {
            m_out.reset();
            why = "cannot finish " + m_temp;
            return MergeOutcome::Failed;
        }
        m_out.reset();
        // Renamed over the clip, so a reader of the clip sees the old file or the whole new one.
        std::error_code ec;
        std::filesystem::rename(m_temp, m_job.clipFile, ec);
        if (ec) {
            why = "cannot replace " + m_job.clipFile + ": " + ec.message();
            return MergeOutcome::Failed;
        }
        m_done = true;
        return MergeOutcome::Merged;
    }

    const ClipMergeJob& m_job;
    std::stop_token m_stop;
    std::string m_temp;
    StdFile m_index;
    std::unique_ptr<WritableFile> m_out;
    bool m_done = false;
};

}  // namespace

std::string MergedTempPath(const std::string& clipFile) {
    const size_t slash = clipFile.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = clipFile.find('.', nameAt);
    if (dot == std::string::npos) return clipFile + "H.";
    return clipFile.substr(0, dot) + "H." + clipFile.substr(dot + 1);
}

std::string MergeIndexPath(const std::string& clipFile, const std::string& cacheFolder) {
    const size_t slash = clipFile.rfind('/');
    const std::string name = slash == std::string::npos ? clipFile : clipFile.substr(slash + 1);
    const std::string base = name.substr(0, name.find('.'));
    if (cacheFolder.empty()) return base + "H.idx";
    return cacheFolder + (cacheFolder.back() == '/' ? "" : "/") + base + "H.idx";
}

MergeOutcome MergeCachedClip(const ClipMergeJob& job, std::stop_token stop, const MergeLog& log) {
    auto say = [&](const std::string& line) {
        if (log) log(line);
    };
    if (job.clipFinished && job.clipFinished() < 0) return MergeOutcome::Unfinished;
    if (stop.stop_requested()) return MergeOutcome::Stopped;
    Piece clip;
    std::string why;
    if (!ReadPiece(job.clipFile, clip, why)) {
        say("Failed to merge the cached video into the file " + job.clipFile + ": " + why);
        return MergeOutcome::Failed;
    }

    // The segments that can go in front of the clip. One that is not there was never recorded or
    // was pruned: no fault.
    std::vector<std::unique_ptr<Piece>> segments;
    for (const std::string& path : job.segmentFiles) {
        if (job.segmentFinished) job.segmentFinished(path);
        if (!Exists(path)) continue;
        auto piece = std::make_unique<Piece>();
        std::string fault;
        if (!ReadPiece(path, *piece, fault) || !(fault = Mismatch(clip, *piece)).empty()) {
            say("The cached video file " + path + " is left out of the merge: " + fault);
            continue;
        }
        segments.push_back(std::move(piece));
    }

    MergedStream stream{&clip};
    auto total = [&] {
        uint64_t bytes = stream.MoviAt() + 12 + clip.CopiedBytes() + 8 + 16 * clip.frames.size();
        for (const auto& s : segments) bytes += s->CopiedBytes() + 16 * s->frames.size();
        return bytes;
    };
    // Beyond the size limit of an AVI file the oldest seconds give way.
    while (!segments.empty() && total() > job.sizeLimit) {
        say("The cached video file " + segments.front()->path +
            " is left out of the merge: the merged file would be too large");
        segments.erase(segments.begin());
    }
    if (segments.empty()) {
        say("No cached video was found for the file " + job.clipFile + "; it stays as recorded.");
        return MergeOutcome::NothingCached;
    }

    std::vector<const Piece*> pieces;
    for (const auto& s : segments) pieces.push_back(s.get());
    pieces.push_back(&clip);
    for (const Piece* p : pieces) {
        stream.bytesPerSec = std::max(stream.bytesPerSec, p->bytesPerSec);
        stream.bufferSize = std::max(stream.bufferSize, p->bufferSize);
        stream.frames += static_cast<uint32_t>(p->frames.size());
    }

    MergeOutcome outcome;
    {
        MergeWriter writer(job, stop);
        outcome = writer.Write(stream, pieces, why);
    }
    if (outcome == MergeOutcome::Failed)
        say("Failed to merge the cached video into the file " + job.clipFile + ": " + why);
    return outcome;
}
