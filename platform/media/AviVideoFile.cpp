/*
 * Joins a video encoder to an AVI writer: pictures go into the encoder, and the packets it hands
 * back go to the file. Open starts the encoder first because the writer needs its format block. A
 * failed frame closes the encoder but leaves the file open, so Finish can still close it.
 */
#include "platform/media/AviVideoFile.h"

AviVideoFile::AviVideoFile(FileOpener opener) : m_writer(std::move(opener)) {}

AviVideoFile::~AviVideoFile() {
    Close();
    Abandon();
}

AviVideoFile::OpenStatus AviVideoFile::Open(const std::string& path, const CompressorInfo& compressor,
                                            int width, int height, int fps, std::string* error) {
    Close();
    switch (m_encoder.Open(compressor, width, height, fps, error)) {
        case VideoEncoder::Status::Ok:
            break;
        case VideoEncoder::Status::NoEncoder:
            return OpenStatus::NoEncoder;
        case VideoEncoder::Status::Unsupported:
            return OpenStatus::Unsupported;
        case VideoEncoder::Status::NoMemory:
            return OpenStatus::NoMemory;
    }
    // A packet from the previous file must not be repeated into this one, whose codec or size may
    // differ.
    m_lastPacket.clear();
    AviStreamFormat format;
    format.handler = compressor.handler;
    format.width = width;
    format.height = height;
    format.fps = fps;
    format.uncompressed = m_encoder.Uncompressed();
    format.strf = m_encoder.FormatBlock();
    if (!m_writer.Open(path, format, error)) {
        m_encoder.Close();
        return OpenStatus::FileError;
    }
    return OpenStatus::Ok;
}

AviWriter::Result AviVideoFile::WriteFrame(const OverlaidFrame& frame, SharedPackets* shared,
                                           std::string* error) {
    if (!IsOpen() || !m_encoder.IsOpen()) {
        // An open file with a closed encoder means an earlier frame failed.
        if (error) *error = IsOpen() ? "the AVI file takes no more frames" : "no AVI file is open";
        return AviWriter::Result::Failed;
    }
    AviWriter::Result result = AviWriter::Result::Ok;
    const bool encoded = m_encoder.Encode(
        frame, shared,
        [&](const uint8_t* data, size_t size, bool keyframe) {
            // The first result that is not Ok sticks: later packets of this call are dropped, so
            // none follows a gap.
            if (result != AviWriter::Result::Ok) return;
            result = m_writer.WriteFrame(data, size, keyframe, error);
            if (result == AviWriter::Result::Ok) {
                // The packet is copied, and only once written, so RepeatFrame repeats what the
                // file really holds.
                m_lastPacket.assign(data, data + size);
                m_lastKeyframe = keyframe;
            }
        },
        error);
    // A file that failed takes no more frames, not even those the encoder still holds.
    if (!encoded) result = AviWriter::Result::Failed;
    if (result == AviWriter::Result::Failed) m_encoder.Close();
    return result;
}

AviWriter::Result AviVideoFile::RepeatFrame(std::string* error) {
    if (!CanRepeat() || !m_encoder.IsOpen()) {
        if (error) *error = "no frame to repeat";
        return AviWriter::Result::Failed;
    }
    // The stored packet goes straight to the writer without encoding, under its original keyframe
    // flag.
    const AviWriter::Result result =
        m_writer.WriteFrame(m_lastPacket.data(), m_lastPacket.size(), m_lastKeyframe, error);
    if (result == AviWriter::Result::Failed) m_encoder.Close();
    return result;
}

bool AviVideoFile::Finish(std::string* error, bool whole) {
    if (!IsOpen()) {
        m_encoder.Close();
        return true;
    }
    bool ok = true;
    if (m_encoder.IsOpen()) {
        bool written = true;
        ok = m_encoder.Flush(
            [&](const uint8_t* data, size_t size, bool keyframe) {
                // Once a write has failed, the remaining flushed packets are skipped.
                if (written)
                    written = m_writer.WriteFrame(data, size, keyframe, error) != AviWriter::Result::Failed;
            },
            error);
        ok = ok && written;
        m_encoder.Close();
    }
    std::string closeError;
    // The file is closed even when flushing failed, and a close error then replaces the flush
    // error in the caller's string.
    if (!(whole ? m_writer.CloseWhole(&closeError) : m_writer.Close(&closeError))) {
        ok = false;
        if (error) *error = closeError;
    }
    return ok;
}

void AviVideoFile::Abandon() {
    m_encoder.Close();
    m_writer.Abandon();
}
