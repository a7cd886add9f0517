#include "platform/media/AviWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/media/FourCC.h"
#include "platform/media/RiffBytes.h"

namespace {

constexpr uint32_t kMainHeaderSize = 56;
constexpr uint32_t kStreamHeaderSize = 56;
// Largest stream format that still leaves room for the 'JUNK' header before the later movie list.
constexpr size_t kMaxStrf = AviWriter::kMoviOffsetLong - 8 - AviWriter::kStrfOffset - 8;

// How often, in seconds of frames, the headers are brought up to date while recording.
constexpr uint32_t kHeaderRefreshSeconds = 2;

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::string Reason(const WritableFile& file, int* lastError) {
    *lastError = file.LastError();
    return std::strerror(*lastError);
}

}  // namespace

AviWriter::AviWriter(FileOpener opener)
    : m_opener(opener ? std::move(opener) : FileOpener(OpenWritableFile)) {}

AviWriter::~AviWriter() {
    // Owners close first to learn the result; here nobody is left to tell, so a file whose
    // headers are refused is closed as it stands.
    if (!Close()) Abandon();
}

void AviWriter::SetSizeLimit(uint64_t bytes) {
    m_limit = std::min(bytes, kMaxFileSize);
}

uint64_t AviWriter::ClosedSize() const {
    return m_end + 8 + 16 * static_cast<uint64_t>(m_index.size());
}

void AviWriter::Reset() {
    m_file.reset();
    m_index.clear();
    m_end = 0;
    m_maxChunk = 0;
    m_moviOffset = 0;
}

bool AviWriter::Open(const std::string& path, const AviStreamFormat& format, std::string* error) {
    // A file still open is dropped as it stands: its owner closes it first to learn the result.
    if (!Close()) Abandon();
    if (format.width <= 0 || format.height <= 0 || format.width > 0xFFFF || format.height > 0xFFFF ||
        format.fps <= 0) {
        SetError(error, "invalid stream format");
        return false;
    }
    if (format.strf.empty() || format.strf.size() % 2 != 0 || format.strf.size() > kMaxStrf) {
        SetError(error,
                 "stream format block of " + std::to_string(format.strf.size()) + " bytes is not usable");
        return false;
    }
    m_format = format;
    m_chunkId = MakeFourCC(format.uncompressed ? "00db" : "00dc");
    const uint32_t headersEnd = kStrfOffset + 8 + static_cast<uint32_t>(format.strf.size());
    m_moviOffset = headersEnd <= 2048 ? kMoviOffset : kMoviOffsetLong;
    m_end = m_moviOffset + 12;
    if (ClosedSize() > m_limit) {
        SetError(error, "size limit too small for an AVI file");
        Reset();
        return false;
    }
    m_file = m_opener(path, error);
    if (!m_file) {
        Reset();
        return false;
    }
    m_path = path;
    const std::vector<uint8_t> header = BuildHeader(false);
    if (!m_file->WriteAt(0, {{header.data(), header.size()}})) {
        SetError(error, "cannot write the headers of " + path + ": " + Reason(*m_file, &m_lastError));
        // The file is removed, so a failed close loses nothing more; the headers' failure is told.
        const bool closed = m_file->Close();
        if (!closed && m_lastError == 0) m_lastError = m_file->LastError();
        Reset();
        std::remove(path.c_str());
        return false;
    }
    return true;
}

std::vector<uint8_t> AviWriter::BuildHeader(bool indexed) const {
    const uint32_t frames = Frames();
    const uint32_t strfSize = static_cast<uint32_t>(m_format.strf.size());
    const uint32_t junkAt = kStrfOffset + 8 + strfSize;
    const uint64_t bytesPerSec =
        std::min<uint64_t>(static_cast<uint64_t>(m_maxChunk) * static_cast<uint64_t>(m_format.fps),
                           std::numeric_limits<uint32_t>::max());
    std::vector<uint8_t> h(m_moviOffset + 12, 0);
    auto fcc = [&](size_t at, const char(&s)[5]) { PutLE32(&h[at], MakeFourCC(s)); };
    auto u32 = [&](size_t at, uint64_t v) { PutLE32(&h[at], static_cast<uint32_t>(v)); };

    fcc(0, "RIFF");
    u32(4, (indexed ? ClosedSize() : m_end) - 8);
    fcc(8, "AVI ");
    fcc(12, "LIST");
    u32(16, junkAt - 20);
    fcc(20, "hdrl");

    fcc(kAvihOffset, "avih");
    u32(28, kMainHeaderSize);
    u32(32, 1000000 / m_format.fps);
    u32(36, bytesPerSec);
    u32(40, 0);  // padding granularity
    u32(44, indexed ? kMainFlagHasIndex : 0);
    u32(48, frames);
    u32(52, 0);  // initial frames
    u32(56, 1);  // streams
    u32(60, m_maxChunk);
    u32(64, static_cast<uint32_t>(m_format.width));
    u32(68, static_cast<uint32_t>(m_format.height));

    fcc(88, "LIST");
    u32(92, junkAt - 96);
    fcc(96, "strl");
    fcc(kStrhOffset, "strh");
    u32(104, kStreamHeaderSize);
    fcc(108, "vids");
    u32(112, m_format.handler);
    u32(128, 1);  // scale
    u32(132, static_cast<uint32_t>(m_format.fps));
    u32(140, frames);
    u32(144, m_maxChunk);
    u32(148, 0xFFFFFFFFu);  // quality: the compressor's default
    PutLE16(&h[160], static_cast<uint16_t>(m_format.width));
    PutLE16(&h[162], static_cast<uint16_t>(m_format.height));

    fcc(kStrfOffset, "strf");
    u32(168, strfSize);
    std::copy(m_format.strf.begin(), m_format.strf.end(), h.begin() + kStrfOffset + 8);

    fcc(junkAt, "JUNK");
    u32(junkAt + 4, m_moviOffset - junkAt - 8);

    fcc(m_moviOffset, "LIST");
    u32(m_moviOffset + 4, m_end - m_moviOffset - 8);
    fcc(m_moviOffset + 8, "movi");
    return h;
}

AviWriter::Result AviWriter::WriteFrame(const uint8_t* data, size_t size, bool keyframe, std::string* error) {
    if (!m_file) {
        SetError(error, "no AVI file is open");
        return Result::Failed;
    }
    const uint64_t padded = size + (size & 1);
    if (ClosedSize() + 8 + padded + 16 > m_limit) {
        SetError(error, m_path + " reached its size limit");
        return Result::Full;
    }
    uint8_t head[8];
    PutLE32(head, m_chunkId);
    PutLE32(head + 4, static_cast<uint32_t>(size));
    const uint8_t pad = 0;
    if (!m_file->WriteAt(m_end, {{head, 8}, {data, size}, {&pad, size & 1}})) {
        // What the failed write left past the last whole frame lies outside the sizes the headers
        // give, and the index or a later frame goes over it.
        SetError(error, "cannot write to " + m_path + ": " + Reason(*m_file, &m_lastError));
        return Result::Failed;
    }
    m_index.push_back({m_chunkId, keyframe ? kIndexKeyFrame : 0u,
                       static_cast<uint32_t>(m_end - (m_moviOffset + 8)), static_cast<uint32_t>(size)});
    m_end += 8 + padded;
    m_maxChunk = std::max(m_maxChunk, static_cast<uint32_t>(size));
    if (m_index.size() % (kHeaderRefreshSeconds * static_cast<uint32_t>(m_format.fps)) == 0) {
        const std::vector<uint8_t> header = BuildHeader(false);
        if (!m_file->WriteAt(0, {{header.data(), header.size()}})) {
            // The frame is in; the disk fails all the same.
            SetError(error, "cannot update the headers of " + m_path + ": " + Reason(*m_file, &m_lastError));
            return Result::Failed;
        }
    }
    return Result::Ok;
}

bool AviWriter::Close(std::string* error) {
    if (!m_file) return true;
    return Finish(error, false);
}

bool AviWriter::CloseWhole(std::string* error) {
    if (!m_file) return true;
    return Finish(error, true);
}

void AviWriter::Abandon() {
    if (!m_file) return;
    // The owner gave the file up after a failure it told; LastError keeps why the close failed too.
    if (!m_file->Close()) m_lastError = m_file->LastError();
    Reset();
}

bool AviWriter::Finish(std::string* error, bool whole) {
    std::vector<uint8_t> idx(8 + 16 * m_index.size());
    PutLE32(idx.data(), MakeFourCC("idx1"));
    PutLE32(idx.data() + 4, static_cast<uint32_t>(16 * m_index.size()));
    for (size_t i = 0; i < m_index.size(); ++i) {
        uint8_t* e = idx.data() + 8 + 16 * i;
        PutLE32(e, m_index[i].id);
        PutLE32(e + 4, m_index[i].flags);
        PutLE32(e + 8, m_index[i].offset);
        PutLE32(e + 12, m_index[i].size);
    }
    // The index goes right after the movie data. Without room for it (a full disk) the frames stay
    // all the same: the headers then end the file with the movie list, which players read alone.
    const bool indexed = m_file->WriteAt(m_end, {{idx.data(), idx.size()}});
    std::string indexError;
    if (!indexed) indexError = "cannot write the index of " + m_path + ": " + Reason(*m_file, &m_lastError);
    // Never below the last whole frame; failing to cut only leaves bytes past the sizes given.
    m_file->Truncate(indexed ? ClosedSize() : m_end);
    const std::vector<uint8_t> header = BuildHeader(indexed);
    if (!m_file->WriteAt(0, {{header.data(), header.size()}})) {
        // Nothing more went in: the file keeps its last headers and can be finished later.
        SetError(error, "cannot update the headers of " + m_path + ": " + Reason(*m_file, &m_lastError));
        return false;
    }
    bool ok = indexed;
    if (!indexed)
        SetError(error, indexError + "; its " + std::to_string(Frames()) + " frames play without it");
    // Kept open for the index: a disk that fills overwrites what it holds but takes nothing more.
    if (!indexed && whole) return false;
    if (!m_file->Close()) {
        SetError(error, "cannot close " + m_path + ": " + Reason(*m_file, &m_lastError));
        ok = false;
    }
    Reset();
    return ok;
}
