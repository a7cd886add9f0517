#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/AviWriter.h"
#include "platform/media/CompressorTable.h"
#include "platform/media/OverlaidFrame.h"
#include "platform/media/VideoEncoder.h"

// One AVI file being recorded: 24-bit frames in, compressed frame chunks out, through one
// compressor of the table and the AVI layout of AviWriter. Not thread-safe: the owner serialises.
class AviVideoFile {
public:
    enum class OpenStatus { Ok, FileError, NoEncoder, Unsupported, NoMemory };

    explicit AviVideoFile(FileOpener opener = OpenWritableFile);
    ~AviVideoFile();
    AviVideoFile(const AviVideoFile&) = delete;
    AviVideoFile& operator=(const AviVideoFile&) = delete;

    // Test seam: see AviWriter::SetSizeLimit.
    void SetSizeLimit(uint64_t bytes) { m_writer.SetSizeLimit(bytes); }

    // Prepares the encoder, then creates the file (no file is left behind when either fails).
    OpenStatus Open(const std::string& path, const CompressorInfo& compressor, int width, int height, int fps,
                    std::string* error = nullptr);
    // Appends one frame: width x height x 3 bytes, blue-green-red, bottom row first, rows packed,
    // with its overlay laid over it.
    // Full: the file cannot take it (still open, nothing written). Failed: the encoder or the disk
    // failed; the file holds the frames before and takes no more: Close or Abandon it.
    // With `shared`, bytes another file made of this picture with the same compressor and size are
    // written instead of compressing it again (see VideoEncoder::Encode).
    AviWriter::Result WriteFrame(const OverlaidFrame& frame, std::string* error = nullptr) {
        return WriteFrame(frame, nullptr, error);
    }
    AviWriter::Result WriteFrame(const OverlaidFrame& frame, SharedPackets* shared,
                                 std::string* error = nullptr);
    // Appends the previous frame's compressed bytes once more, so a repeated picture costs no
    // compression (every frame is a key frame). Results as WriteFrame's. Only when CanRepeat();
    // otherwise Failed and nothing changes.
    AviWriter::Result RepeatFrame(std::string* error = nullptr);
    // A frame was written that RepeatFrame can repeat.
    bool CanRepeat() const { return IsOpen() && !m_lastPacket.empty(); }
    // Writes what the encoder still holds, the index and the final headers. True when not open.
    // False when the file could not be finished whole: closed when it plays without an index,
    // still open when the disk took nothing (try again later, or Abandon). See AviWriter::Close.
    bool Close(std::string* error = nullptr) { return Finish(error, false); }
    // As Close, but a file whose index the disk refuses stays open, its headers counting every
    // frame, for CloseWhole to be tried again once the disk has room. See AviWriter::CloseWhole.
    bool CloseWhole(std::string* error = nullptr) { return Finish(error, true); }
    // Closes the file as it stands, writing nothing more.
    void Abandon();

    bool IsOpen() const { return m_writer.IsOpen(); }
    uint32_t Frames() const { return m_writer.Frames(); }
    // What the file would measure if closed now.
    uint64_t Bytes() const { return m_writer.ClosedSize(); }
    // See AviWriter::LastError.
    int LastError() const { return m_writer.LastError(); }
    const std::string& Path() const { return m_writer.Path(); }

private:
    bool Finish(std::string* error, bool whole);

    VideoEncoder m_encoder;
    AviWriter m_writer;
    std::vector<uint8_t> m_lastPacket;  // the compressed bytes of the newest frame in the file
    bool m_lastKeyframe = true;
};
