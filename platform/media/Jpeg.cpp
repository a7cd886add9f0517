/*
 * Converts bottom-up BGR frames to JPEG and back through TurboJPEG, and saves them as files.
 * Encoding writes into a buffer the encoder keeps between calls; decoding reads and checks the
 * size in the header before it allocates or fills any pixels. Failures return false and put a text
 * in `error` when the caller gave one. The file savers have the complete JPEG in memory before
 * they create anything on disk.
 */
#include "platform/media/Jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/app/TempFile.h"

namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::string LibraryError(void* handle) {
    const char* text = tjGetErrorStr2(static_cast<tjhandle>(handle));
    return text ? text : "unknown JPEG library error";
}

}  // namespace

// The library returns null when it cannot create a compressor; EncodeRows tests for that at each
// call.
JpegEncoder::JpegEncoder() : m_handle(tjInitCompress()) {}

JpegEncoder::~JpegEncoder() {
    if (m_buf) tjFree(m_buf);
    if (m_handle) tjDestroy(static_cast<tjhandle>(m_handle));
}

// Copies the JPEG out of the encoder's buffer, so `out` stays good after later calls. It is left
// empty on failure.
bool JpegEncoder::Encode(const Frame& frame, int quality, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    if (frame.Empty() || frame.stride < frame.width * 3 ||
        frame.data.size() < static_cast<size_t>(frame.stride) * static_cast<size_t>(frame.height)) {
        SetError(error, "empty or inconsistent frame");
        return false;
    }
    std::span<const uint8_t> bytes;
    if (!EncodeRows(frame.data.data(), frame.width, frame.height, frame.stride, quality, bytes, error))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// `out` is a view into m_buf, not a copy: the next call through here overwrites or frees those
// bytes, and so does destroying the encoder.
bool JpegEncoder::EncodeRows(const uint8_t* rows, int width, int height, int stride, int quality,
                             std::span<const uint8_t>& out, std::string* error) {
    out = {};
    if (!m_handle) {
        SetError(error, "JPEG compressor could not be created");
        return false;
    }
    if (!rows || width <= 0 || height <= 0 || stride < width * 3) {
        SetError(error, "empty or inconsistent frame");
        return false;
    }
    // The largest size a 4:2:0 JPEG of this picture can take. The subsampling must match the one
    // passed to tjCompress2, because NOREALLOC forbids the library to grow the buffer.
    const unsigned long needed = tjBufSize(width, height, TJSAMP_420);
    if (needed == static_cast<unsigned long>(-1)) {
        SetError(error, "frame too large for JPEG");
        return false;
    }
    // The buffer only grows, so pictures of a steady size allocate once. After a failed allocation
    // the capacity is 0, which makes the next call try again.
    if (m_bufCapacity < needed) {
        if (m_buf) tjFree(m_buf);
        m_buf = tjAlloc(static_cast<int>(needed));
        m_bufCapacity = m_buf ? needed : 0;
        if (!m_buf) {
            SetError(error, "out of memory for the JPEG buffer");
            return false;
        }
    }
    // Goes in as the buffer's size and comes back as the length of the JPEG, which is what `out`
    // spans. A quality outside 1 to 100 is clamped, so 0 encodes as 1.
    unsigned long size = m_bufCapacity;
    // The frame is stored bottom row first; the library reads it that way with BOTTOMUP.
    const int rc =
        tjCompress2(static_cast<tjhandle>(m_handle), rows, width, stride, height, TJPF_BGR, &m_buf, &size,
                    TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC);
    if (rc != 0) {
        SetError(error, LibraryError(m_handle));
        return false;
    }
    out = std::span<const uint8_t>(m_buf, size);
    return true;
}

bool JpegEncoder::EncodeRows(const BgrRows& picture, int quality, std::span<const uint8_t>& out,
                             std::string* error) {
    // Rows evenly apart, bottom row first as frames are stored: the library's one call.
    if (!picture.rows && picture.plane.stride < 0) {
        const ConstBgrView stored = picture.plane.Flipped();
        // A picture without rows is passed on as null, which the other overload refuses as an
        // empty frame.
        return EncodeRows(stored.height > 0 ? stored.data : nullptr, stored.width, stored.height,
                          static_cast<int>(stored.stride), quality, out, error);
    }
    // Made at the first picture that needs it and kept for the following ones.
    if (!m_scanlines) m_scanlines = std::make_unique<JpegScanlineEncoder>();
    return m_scanlines->Encode(picture, quality, out, error);
}

JpegDecoder::JpegDecoder() : m_handle(tjInitDecompress()) {}

JpegDecoder::~JpegDecoder() {
    if (m_handle) tjDestroy(static_cast<tjhandle>(m_handle));
}

// Parses the header only. Both sizes are 0 after any failure, so a caller never sees a size that
// was refused.
bool JpegDecoder::ReadSize(const uint8_t* data, size_t size, int& width, int& height, std::string* error) {
    width = height = 0;
    if (!m_handle) {
        SetError(error, "JPEG decompressor could not be created");
        return false;
    }
    // The library takes the length as unsigned long; where that is narrower than size_t, a larger
    // length would be cut short by the cast.
    if (!data || size == 0 || size > static_cast<size_t>(static_cast<unsigned long>(-1))) {
        SetError(error, "no JPEG data");
        return false;
    }
    int subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(static_cast<tjhandle>(m_handle), data, static_cast<unsigned long>(size), &width,
                            &height, &subsamp, &colorspace) != 0) {
        SetError(error, "not a JPEG picture: " + LibraryError(m_handle));
        // The library may have stored sizes before it failed.
        width = height = 0;
        return false;
    }
    // Callers allocate width x height x 3 bytes from these numbers, so they are bounded here
    // first.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        SetError(error, "JPEG picture size " + std::to_string(width) + "x" + std::to_string(height) +
                            " is out of range");
        width = height = 0;
        return false;
    }
    return true;
}

// Expects sizes from a successful ReadSize, which also proves the handle exists, and room for
// `height` rows of `pitch` bytes at `bottomRow`. After a failure those rows may hold part of a
// picture, so both callers decode into a frame of their own.
bool JpegDecoder::DecodeRows(const uint8_t* data, size_t size, uint8_t* bottomRow, int width, int pitch,
                             int height, std::string* error) {
    // STOPONWARNING: a truncated or corrupt stream is an error, not a half-grey picture.
    if (tjDecompress2(static_cast<tjhandle>(m_handle), data, static_cast<unsigned long>(size), bottomRow,
                      width, pitch, height, TJPF_BGR, TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING) != 0) {
        SetError(error, "damaged JPEG picture: " + LibraryError(m_handle));
        return false;
    }
    return true;
}

bool JpegDecoder::Decode(const uint8_t* data, size_t size, Frame& out, std::string* error) {
    return Decode(data, size, out, kMaxSide, kMaxSide, error);
}

bool JpegDecoder::Decode(const uint8_t* data, size_t size, Frame& out, int maxWidth, int maxHeight,
                         std::string* error) {
    // Emptied first, so every failure below leaves an empty frame and not the previous picture.
    out.Reset(0, 0);
    int w = 0, h = 0;
    if (!ReadSize(data, size, w, h, error)) return false;
    // Tested before the frame is allocated, so an oversized picture costs only the header read.
    if (w > maxWidth || h > maxHeight) {
        SetError(error, "JPEG picture " + std::to_string(w) + "x" + std::to_string(h) +
                            " is larger than the " + std::to_string(maxWidth) + "x" +
                            std::to_string(maxHeight) + " that can be shown");
        return false;
    }
    Frame frame(w, h);
    if (!DecodeRows(data, size, frame.data.data(), w, frame.stride, h, error)) return false;
    out = std::move(frame);
    return true;
}

// Puts the picture in the target's top left corner and leaves the rest black, without scaling; the
// target keeps its size.
bool JpegDecoder::DecodeInto(const uint8_t* data, size_t size, Frame& target, std::string* error) {
    int w = 0, h = 0;
    if (!ReadSize(data, size, w, h, error)) return false;
    if (target.Empty() || target.stride < target.width * 3 ||
        target.data.size() < static_cast<size_t>(target.stride) * static_cast<size_t>(target.height)) {
        SetError(error, "no target frame");
        return false;
    }
    if (w > target.width || h > target.height) {
        SetError(error, "JPEG picture " + std::to_string(w) + "x" + std::to_string(h) +
                            " is larger than the " + std::to_string(target.width) + "x" +
                            std::to_string(target.height) + " frame");
        return false;
    }
    // Decode into a scratch frame first so a damaged picture leaves the target as it was.
    Frame picture(w, h);
    if (!DecodeRows(data, size, picture.data.data(), w, picture.stride, h, error)) return false;
    std::fill(target.data.begin(), target.data.end(), uint8_t{0});
    // TopRow lines the two up by their upper edges although both are stored bottom first: with a
    // 240-line picture in a 480-line target, y = 0 copies stored row 239 to stored row 479.
    for (int y = 0; y < h; ++y) std::memcpy(target.TopRow(y), picture.TopRow(y), static_cast<size_t>(w) * 3);
    return true;
}

namespace {

// Writes the picture to a temporary file beside `path` and puts it at its name as `how` says;
// `path` then names the file. Whatever fails, the temporary file goes.
bool WriteJpegThrough(std::string& path, const Frame& frame, int quality, std::string* error, Placing how) {
    // Encoding comes first, so a frame that cannot be encoded creates no file.
    JpegEncoder encoder;
    std::vector<uint8_t> bytes;
    if (!encoder.Encode(frame, quality, bytes, error)) return false;

    TempFile file(path, 0644);
    if (!file.Created()) {
        SetError(error, "cannot create a file in the folder of " + path + ": " + std::strerror(file.Error()));
        return false;
    }
    // The file is placed only after all bytes were written, so a failed write never puts a partial
    // picture at the final name.
    if (!file.Write(bytes.data(), bytes.size()) || !file.Place(how)) {
        SetError(error, "cannot write " + path + ": " + std::strerror(file.Error()));
        return false;
    }
    // Set only on success; after a failure `path` still holds the name asked for.
    path = file.Target();
    return true;
}

}  // namespace

bool SaveJpegFile(const std::string& path, const Frame& frame, int quality, std::string* error) {
    // A copy, because WriteJpegThrough stores the final name in its argument.
    std::string target = path;
    return WriteJpegThrough(target, frame, quality, error, Placing::Replace);
}

// `path` goes in as the wanted name and comes back as the one the file got, which can differ when
// a free name is chosen.
bool SaveNewJpegFile(std::string& path, const Frame& frame, int quality, std::string* error) {
    return WriteJpegThrough(path, frame, quality, error, Placing::FreeName);
}
