#include "viewer/AviFileWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/app/NewFile.h"
#include "platform/media/AviRollover.h"
#include "platform/media/CompressorTable.h"

namespace kelview {

CAviFileWriter::CAviFileWriter() = default;

void CAviFileWriter::SetCodec(const std::string& name, uint32_t handler, uint32_t streamType) {
    m_codecName = name;
    m_handler = handler;
    m_streamType = streamType;
}

void CAviFileWriter::InitFrameFormat(int width, int height) {
    m_width = width;
    m_height = height;
}

void CAviFileWriter::EnsureExtension() {
    std::string tail = m_fileName.size() >= 4 ? m_fileName.substr(m_fileName.size() - 4) : "";
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    if (tail != ".avi") m_fileName += ".avi";
}

int CAviFileWriter::Open() {
    Release();
    m_status = "Ok";
    // A taken name (the clock went back, two recordings in one second) gives NAME-1.avi and so on:
    // a recording never replaces a file.
    const std::string free = FirstFreeFileName(m_fileName);
    if (!free.empty()) m_fileName = free;
    const CompressorInfo& compressor = ResolveCompressor(m_codecName, m_handler, false, &m_notice);
    auto file = std::make_unique<AviVideoFile>(m_opener);
    if (m_sizeLimit) file->SetSizeLimit(m_sizeLimit);
    std::string error;
    // The stream declares the rate the caller set (the viewer's picture rate; 10 by default).
    const int fps = std::clamp(m_rate, 1, kMaxRate);
    switch (file->Open(m_fileName, compressor, m_width, m_height, fps, &error)) {
        case AviVideoFile::OpenStatus::Ok:
            break;
        case AviVideoFile::OpenStatus::FileError:
            m_status = "Failed to initialize. Check filename " + m_fileName +
                       ".Failed to open the file because of disk errors.";
            return -1;
        case AviVideoFile::OpenStatus::NoEncoder:
            m_status = "AVI Compressed Stream creation failed.No indicted compressor.";
            return -1;
        case AviVideoFile::OpenStatus::Unsupported:
            m_status = "AVI Compressed Stream creation failed.No support for video compression.";
            return -1;
        case AviVideoFile::OpenStatus::NoMemory:
            m_status = "AVI Compressed Stream creation failed.No enough memory.";
            return -1;
    }
    m_file = std::move(file);
    return 0;
}

int CAviFileWriter::AddFrame(const Frame& frame) {
    if (!IsOpen()) return 1;
    if (frame.Empty()) return -1;
    const bool fits = frame.width == m_width && frame.height == m_height && frame.stride == m_width * 3;
    const Frame scaled = fits ? Frame() : ScaleFrame(frame, m_width, m_height);
    const Frame& f = fits ? frame : scaled;
    switch (m_file->WriteFrame(f.data.data())) {
        case AviWriter::Result::Ok:
            return 0;
        case AviWriter::Result::Full:
            return Rollover(f);
        default:
            return -1;
    }
}

int CAviFileWriter::Rollover(const Frame& frame) {
    AviRolloverSteps steps;
    steps.close = [this](std::string*) {
        Release();
        return true;
    };
    if (m_namer) steps.namer = m_namer;
    // The next file is announced only once it holds the picture; a file that takes not even the
    // picture is one that could not be continued in.
    steps.open = [&](std::string& name) {
        m_fileName = name;
        EnsureExtension();
        const bool opened = Open() == 0 && m_file->WriteFrame(frame.data.data()) == AviWriter::Result::Ok;
        if (!opened) Release();
        name = m_fileName;  // with its extension, or the free name Open took
        return opened;
    };
    steps.write = [](std::string*) { return true; };
    steps.notice = [](const std::string& line) { std::fprintf(stderr, "kelview: %s\n", line.c_str()); };
    // Even a file full before its first picture is followed by a next one, which takes or refuses it.
    return RollOverAvi(m_fileName, true, steps) == AviRolloverResult::Continued ? 0 : -1;
}

void CAviFileWriter::Release() {
    if (m_file) m_file->Close();
    m_file.reset();
}

Frame ScaleFrame(const Frame& frame, int width, int height) {
    Frame out(width, height);
    if (frame.Empty() || out.Empty()) return out;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = frame.StoredRow(static_cast<int>(int64_t{y} * frame.height / height));
        uint8_t* dst = out.StoredRow(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + x * 3, src + int64_t{x} * frame.width / width * 3, 3);
    }
    return out;
}

}  // namespace kelview
