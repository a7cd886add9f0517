/*
 * Opens a capture source through FFmpeg and turns its pictures into 24-bit BGR frames with
 * matching grays, at a size fixed when the stream is opened. A device's packets are demuxed,
 * decoded and converted, while a filter graph hands its pictures straight to the conversion. That
 * conversion runs through the program's own YUV routine or through libswscale, decided anew for
 * each picture. One packet and one picture are reused for all reads with no lock around them, so a
 * stream serves one thread at a time.
 */
#include "platform/media/CaptureStream.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "platform/media/FrameGray.h"
#include "platform/media/YuvToBgr.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

std::string ErrorText(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

// Must run before av_find_input_format, which does not find device inputs such as video4linux2
// until they are registered. The once flag lets several threads open streams at the same time.
void RegisterDevicesOnce() {
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

// Options handed to the demuxer; whatever it does not consume is freed here.
class Options {
public:
    // av_dict_set copies key and value, so the source need not outlive this object. A key given
    // twice keeps its later value.
    explicit Options(const CaptureSource& source) {
        for (const auto& [key, value] : source.options) av_dict_set(&m_dict, key.c_str(), value.c_str(), 0);
    }
    ~Options() { av_dict_free(&m_dict); }
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    // A pointer to the pointer, because avformat_open_input replaces the dictionary with one
    // holding the entries nobody consumed, and the destructor must free that one.
    AVDictionary** get() { return &m_dict; }

private:
    AVDictionary* m_dict = nullptr;
};

// The opened device or stream, and its video stream.
class Input {
public:
    Input() = default;
    ~Input() { avformat_close_input(&m_ctx); }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Finds the demuxer, opens the device with it and picks the first video stream. Streams are
    // not probed, so size and codec are what the demuxer states on opening. After a failure past
    // the opening, the context stays in m_ctx for the destructor to close.
    bool Open(const CaptureSource& source, CaptureOpenError& error) {
        using Step = CaptureOpenError::Step;
        RegisterDevicesOnce();
        const AVInputFormat* format = av_find_input_format(source.format.c_str());
        if (!format) {
            error = {Step::InputKind, "no FFmpeg input " + source.format};
            return false;
        }
        m_ctx = avformat_alloc_context();
        if (!m_ctx) {
            error = {Step::Context, "out of memory"};
            return false;
        }
        // Set before opening, since the V4L2 input decides then whether its device node is opened
        // non-blocking. This is why the context is allocated by hand instead of by
        // avformat_open_input.
        if (source.nonBlocking) m_ctx->flags |= AVFMT_FLAG_NONBLOCK;
        Options options(source);
        // On failure avformat_open_input frees the context and clears the pointer.
        int err = avformat_open_input(&m_ctx, source.url.c_str(), format, options.get());
        if (err < 0) {
            error = {Step::Device, ErrorText(err)};
            return false;
        }
        for (unsigned i = 0; i < m_ctx->nb_streams; ++i) {
            if (m_ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                m_stream = static_cast<int>(i);
                return true;
            }
        }
        error = {Step::VideoStream, "no video stream"};
        return false;
    }

    AVFormatContext* ctx() const { return m_ctx; }
    // Valid after Open has returned true; until then the index is -1.
    AVStream* stream() const { return m_ctx->streams[m_stream]; }
    int streamIndex() const { return m_stream; }

private:
    AVFormatContext* m_ctx = nullptr;
    int m_stream = -1;
};

// A filter graph's pictures (the test cameras' pattern) taken straight from the graph as it makes
// them: the lavfi input device would copy each into a packet, and that would be decoded again.
class FilterSource {
public:
    FilterSource() = default;
    ~FilterSource() { avfilter_graph_free(&m_graph); }
    FilterSource(const FilterSource&) = delete;
    FilterSource& operator=(const FilterSource&) = delete;

    // Parses the graph, ties its first open output to a buffersink and configures the whole. The
    // description must be a complete source: "testsrc2=size=320x240:rate=10" leaves no input open
    // and one output, so it passes, while a lone "scale=320:240" leaves an input open and is
    // refused.
    bool Open(const std::string& description, CaptureOpenError& error) {
        using Step = CaptureOpenError::Step;
        m_graph = avfilter_graph_alloc();
        if (!m_graph) {
            error = {Step::Context, "out of memory"};
            return false;
        }
        // One camera is one thread's work.
        m_graph->nb_threads = 1;
        AVFilterInOut* inputs = nullptr;
        AVFilterInOut* outputs = nullptr;
        int err = avfilter_graph_parse2(m_graph, description.c_str(), &inputs, &outputs);
        const bool opened = err >= 0 && !inputs && outputs;
        const AVFilterInOut* out = outputs;
        // The pad type is checked before linking because a buffersink takes video; an audio source
        // thus gets the VideoStream error instead of a failed link.
        const bool video =
            opened && avfilter_pad_get_type(out->filter_ctx->output_pads, out->pad_idx) == AVMEDIA_TYPE_VIDEO;
        if (video) {
            err = avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                               nullptr, m_graph);
            // Each step runs if the one before succeeded, and the first error stays in err until
            // it is reported below. Configuring comes last: it settles size, pixel format and time
            // base, which the getters read from the sink.
            if (err >= 0)
                err = avfilter_link(out->filter_ctx, static_cast<unsigned>(out->pad_idx), m_sink, 0);
            if (err >= 0) err = avfilter_graph_config(m_graph, nullptr);
        }
        // Both lists are freed before any result is looked at, so all the returns below share this
        // cleanup. The filters belong to the graph and live on; out points into the freed list and
        // must not be used from here on.
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (!opened) {
            // When err is not negative the graph parsed well, but has an open input or no output.
            error = {Step::Device, err < 0 ? ErrorText(err) : "not a source of pictures"};
            return false;
        }
        if (!video) {
            error = {Step::VideoStream, "no video stream"};
            return false;
        }
        if (err < 0) {
            error = {Step::Device, ErrorText(err)};
            return false;
        }
        return true;
    }

    int Width() const { return av_buffersink_get_w(m_sink); }
    int Height() const { return av_buffersink_get_h(m_sink); }
    AVPixelFormat Format() const { return static_cast<AVPixelFormat>(av_buffersink_get_format(m_sink)); }
    AVRational TimeBase() const { return av_buffersink_get_time_base(m_sink); }
    // On success the picture holds a reference to the graph's buffer, which the caller gives back
    // with av_frame_unref.
    int Read(AVFrame* picture) { return av_buffersink_get_frame(m_sink, picture); }

private:
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_sink = nullptr;  // owned by the graph
};

class Decoder {
public:
    Decoder() = default;
    ~Decoder() { avcodec_free_context(&m_ctx); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Raw device pictures come this way too, since FFmpeg treats raw video as a codec with a
    // decoder of its own. The parameters are copied into the context before it is opened.
    bool Open(const AVCodecParameters* par, CaptureOpenError& error) {
        using Step = CaptureOpenError::Step;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) {
            error = {Step::Decoder, std::string("no decoder for ") + avcodec_get_name(par->codec_id)};
            return false;
        }
        m_ctx = avcodec_alloc_context3(codec);
        if (!m_ctx || avcodec_parameters_to_context(m_ctx, par) < 0) {
            error = {Step::DecoderSetup, "cannot set up the decoder"};
            return false;
        }
        // One thread per camera is enough; frame threads would also delay every picture.
        m_ctx->thread_count = 1;
        int err = avcodec_open2(m_ctx, codec, nullptr);
        if (err < 0) {
            error = {Step::DecoderOpen, ErrorText(err)};
            return false;
        }
        return true;
    }
    AVCodecContext* ctx() const { return m_ctx; }

private:
    AVCodecContext* m_ctx = nullptr;
};

// Owns the packet that carries undecoded data. Allocation may fail, leaving get() null;
// CaptureStream::Open checks that once, so reading need not.
class Packet {
public:
    Packet() : m_pkt(av_packet_alloc()) {}
    ~Packet() { av_packet_free(&m_pkt); }
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;
    AVPacket* get() const { return m_pkt; }

private:
    AVPacket* m_pkt;
};

// Owns the AVFrame that pictures arrive in, with the same null rule as Packet. It is emptied after
// each picture and used again.
class Picture {
public:
    Picture() : m_frame(av_frame_alloc()) {}
    ~Picture() { av_frame_free(&m_frame); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    AVFrame* get() const { return m_frame; }

private:
    AVFrame* m_frame;
};

// Decoded pictures to 24-bit BGR at a fixed size. Cameras' YUV pictures of that size take our own
// conversion, straight into the frame, where its wide form runs; the rest goes through libswscale.
// libswscale writes a few bytes past the end of a row for widths it does not process in whole
// blocks, so at such widths it writes into rows of its own with room behind them, and the rows are
// then copied into the frame, bottom row first.
class Converter {
public:
    Converter() = default;
    ~Converter() {
        sws_freeContext(m_sws);
        av_free(m_rows);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Call before the first Convert and not again with another size: the row buffer is sized from
    // these values once and then kept.
    void SetSize(int width, int height) {
        m_width = width;
        m_height = height;
    }

    // Makes the colours and grays of one picture. False means the picture is lost; once libswscale
    // has begun writing, the frame's old colours may be gone as well.
    bool Convert(const AVFrame* in, Frame& out) {
        out.levelAgainst = 0;  // measured for the grays it held before
        if (!Prepare(in)) return false;
        // A frame that already has the right shape keeps its storage, so a steady stream allocates
        // nothing here. At 320 pixels wide the stride must be 960 bytes.
        if (out.width != m_width || out.height != m_height || out.stride != m_width * 3 ||
            out.data.size() < static_cast<size_t>(out.stride) * static_cast<size_t>(m_height)) {
            out.Reset(m_width, m_height);
        }
        if (m_own) {
            const YuvPicture picture =
                YuvPictureAt(in->data, in->linesize, m_width, m_height, m_own->layout, m_own->fullRange);
            // The grays are made row by row with the colours, while each row is in the cache.
            out.gray.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
            // Frames and their grays both lie bottom row first in memory, while the decoded
            // picture runs from the top. Both targets are therefore passed as top-down views, and
            // the conversion can walk all of them in the same order.
            const GrayView grays{out.gray.data(), m_width, m_height, m_width};
            YuvToBgr(picture, {TopDownViewOf(out), grays.Flipped()});
            return true;
        }
        // A width of 320 is 20 whole blocks and takes this path; 1366 leaves 6 pixels over and
        // goes through the separate rows below.
        if (m_width % kWholeBlocks == 0) {
            // Rows of whole blocks end where they should: straight into the frame, top row last
            // in memory, so no row is copied twice.
            uint8_t* dst[4] = {out.TopRow(0), nullptr, nullptr, nullptr};
            // The negative stride makes libswscale step down through memory: row 0 goes to the
            // last row's place, row 1 to the one before it.
            int dstStride[4] = {-out.stride, 0, 0, 0};
            if (sws_scale(m_sws, in->data, in->linesize, 0, in->height, dst, dstStride) != m_height) {
                // The colours may be partly overwritten, so the grays of the previous picture no
                // longer belong to them.
                out.gray.clear();
                return false;
            }
            MakeFrameGrays(out);
            return true;
        }
        uint8_t* dst[4] = {m_rows, nullptr, nullptr, nullptr};
        int dstStride[4] = {m_rowStride, 0, 0, 0};
        if (sws_scale(m_sws, in->data, in->linesize, 0, in->height, dst, dstStride) != m_height) {
            out.gray.clear();
            return false;
        }
        out.gray.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
        const GrayRowForm& gray = FastestGrayRowForm();
        for (int y = 0; y < m_height; ++y) {
            // The copy comes first because the gray row is computed from the frame's row, not from
            // m_rows. Gray rows are counted from the bottom: at height 240, picture row 0 fills
            // gray row 239.
            std::memcpy(out.TopRow(y), m_rows + static_cast<size_t>(y) * m_rowStride,
                        static_cast<size_t>(m_width) * 3);
            gray.row(out.TopRow(y), out.GrayRow(m_height - 1 - y), m_width);
        }
        return true;
    }

private:
    static constexpr int kRowSlack = 64;
    static constexpr int kWholeBlocks = 16;  // pixels libswscale's widest row step takes at once

    struct OwnConversion {
        YuvLayout layout;
        bool fullRange;
    };

    // Expects a format already mapped from its full-range twin. Whatever is not listed, such as
    // 4:4:4, is left to libswscale.
    static std::optional<YuvLayout> OwnLayout(AVPixelFormat format) {
        switch (format) {
            case AV_PIX_FMT_YUV420P:
                return YuvLayout::Planar420;
            case AV_PIX_FMT_YUV422P:
                return YuvLayout::Planar422;
            case AV_PIX_FMT_YUYV422:
                return YuvLayout::Yuyv422;
            default:
                return std::nullopt;
        }
    }

    // Chooses our conversion for same-size pictures it covers (where it is fast), else (re)makes the
    // scaling context when the decoded pictures change format, size or range.
    bool Prepare(const AVFrame* in) {
        auto format = static_cast<AVPixelFormat>(in->format);
        // A picture that does not state its range counts as limited range, unless its format below
        // says otherwise.
        bool fullRange = in->color_range == AVCOL_RANGE_JPEG;
        // The old full-range formats are their plain twins with full range said explicitly.
        switch (format) {
            case AV_PIX_FMT_YUVJ420P:
                format = AV_PIX_FMT_YUV420P;
                fullRange = true;
                break;
            case AV_PIX_FMT_YUVJ422P:
                format = AV_PIX_FMT_YUV422P;
                fullRange = true;
                break;
            case AV_PIX_FMT_YUVJ444P:
                format = AV_PIX_FMT_YUV444P;
                fullRange = true;
                break;
            case AV_PIX_FMT_YUVJ440P:
                format = AV_PIX_FMT_YUV440P;
                fullRange = true;
                break;
            default:
                break;
        }
        // Cleared for each picture, so a device that changes size midway falls back to scaling: a
        // 640x480 picture in a 320x240 stream goes to libswscale. The scaling context stays in
        // place while our own conversion is in use.
        m_own.reset();
        if (in->width == m_width && in->height == m_height && YuvToBgrIsWide()) {
            if (const std::optional<YuvLayout> layout = OwnLayout(format)) {
                m_own = OwnConversion{*layout, fullRange};
                return true;
            }
        }
        // Compares the mapped format and range, so YUVJ422P and full-range YUV422P share one
        // context.
        if (m_sws && in->width == m_inWidth && in->height == m_inHeight && format == m_inFormat &&
            fullRange == m_inFullRange) {
            return true;
        }
        sws_freeContext(m_sws);
        m_sws = sws_getContext(in->width, in->height, format, m_width, m_height, AV_PIX_FMT_BGR24,
                               SWS_BILINEAR, nullptr, nullptr, nullptr);
        // With m_sws null the test above cannot match, so the next picture tries again.
        if (!m_sws) return false;
        const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        // The source range follows the picture and the BGR output is full range, so limited luma
        // 16 to 235 spreads over 0 to 255. Brightness 0 and 1 << 16 for contrast and saturation,
        // which is 1.0 in 16.16 fixed point, change nothing.
        sws_setColorspaceDetails(m_sws, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16,
                                 1 << 16);
        m_inWidth = in->width;
        m_inHeight = in->height;
        m_inFormat = format;
        m_inFullRange = fullRange;
        if (!m_rows) {
            // Rounds the row plus its slack up to a multiple of 64. Width 1366 needs 4098 + 64 =
            // 4162 bytes and gets 4224, which leaves 126 bytes behind the pixels.
            m_rowStride = (m_width * 3 + kRowSlack + 63) / 64 * 64;
            m_rows =
                static_cast<uint8_t*>(av_malloc(static_cast<size_t>(m_rowStride) * m_height + kRowSlack));
            if (!m_rows) return false;
        }
        return true;
    }

    int m_width = 0, m_height = 0;
    std::optional<OwnConversion> m_own;
    SwsContext* m_sws = nullptr;
    int m_inWidth = 0, m_inHeight = 0;
    AVPixelFormat m_inFormat = AV_PIX_FMT_NONE;
    bool m_inFullRange = false;
    uint8_t* m_rows = nullptr;
    int m_rowStride = 0;
};

}  // namespace

// For a filter graph, input and decoder stay unopened, and their destructors accept that. An
// engaged filter is what ReadFrame goes by when it chooses its path.
struct CaptureStream::Impl {
    // A device or stream is demuxed and decoded; a filter graph gives its pictures as they are.
    std::optional<FilterSource> filter;
    Input input;
    Decoder decoder;
    Packet packet;
    Picture picture;
    Converter converter;
    int width = 0, height = 0;
};

CaptureStream::CaptureStream(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here, below Impl, because a unique_ptr can destroy a complete type only.
CaptureStream::~CaptureStream() = default;

// Sets up everything reading needs, or returns null. An early return destroys impl, which releases
// whatever was opened up to that point.
std::unique_ptr<CaptureStream> CaptureStream::Open(const CaptureSource& source, int outWidth, int outHeight,
                                                   CaptureOpenError* error) {
    using Step = CaptureOpenError::Step;
    CaptureOpenError why;
    auto fail = [&]() -> std::unique_ptr<CaptureStream> {
        if (error) *error = why;
        return nullptr;
    };
    auto impl = std::make_unique<Impl>();
    const AVCodecParameters* par = nullptr;
    int width = 0, height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    bool raw = true;
    // The graph is built directly, so the source's options and nonBlocking have no effect on this
    // path.
    if (source.format == "lavfi") {
        if (!impl->filter.emplace().Open(source.url, why)) return fail();
        width = impl->filter->Width();
        height = impl->filter->Height();
        format = impl->filter->Format();
    } else {
        if (!impl->input.Open(source, why)) return fail();
        // Points into the input's context, which impl keeps alive. It stays null for a filter
        // graph, and that later means no decoder is needed.
        par = impl->input.stream()->codecpar;
        width = par->width;
        height = par->height;
        format = static_cast<AVPixelFormat>(par->format);
        raw = par->codec_id == AV_CODEC_ID_RAWVIDEO;
    }
    // One missing side discards the other: a request for 640x0 gives the source's own size, not a
    // width of 640.
    if (outWidth <= 0 || outHeight <= 0) {
        outWidth = width;
        outHeight = height;
    }
    if (outWidth <= 0 || outHeight <= 0) {
        why = {Step::PictureFormat, "no picture size"};
        return fail();
    }
    // Raw pictures keep the device's pixel format through decoding; one we cannot convert would
    // only fail at the first picture.
    if (raw && format != AV_PIX_FMT_NONE && !sws_isSupportedInput(format)) {
        const char* name = av_get_pix_fmt_name(format);
        why = {Step::PictureFormat, std::string("cannot convert pictures of format ") + (name ? name : "?")};
        return fail();
    }
    impl->width = outWidth;
    impl->height = outHeight;
    impl->converter.SetSize(outWidth, outHeight);
    if (par && !impl->decoder.Open(par, why)) return fail();
    if (!impl->packet.get() || !impl->picture.get()) {
        why = {Step::Buffers, "out of memory"};
        return fail();
    }
    return std::unique_ptr<CaptureStream>(new CaptureStream(std::move(impl)));
}

int CaptureStream::Width() const {
    return m_impl->width;
}
int CaptureStream::Height() const {
    return m_impl->height;
}

// Takes at most one picture or packet from the source per call. Again means nothing was waiting,
// Skipped that something was consumed without yielding a usable picture, and Ended covers end of
// stream as well as read errors.
CaptureStream::Read CaptureStream::ReadFrame(Frame& out, double* seconds) {
    Impl& s = *m_impl;
    if (s.filter) {
        AVFrame* pic = s.picture.get();
        const int err = s.filter->Read(pic);
        if (err == AVERROR(EAGAIN)) return Read::Again;
        if (err < 0) return Read::Ended;
        const bool ok = s.converter.Convert(pic, out);
        // Read before the unref below, which resets the timestamp. With a time base of 1/10, pts
        // 25 gives 2.5 seconds; -1 stands for no timestamp.
        if (ok && seconds)
            *seconds = pic->pts == AV_NOPTS_VALUE
                           ? -1.0
                           : static_cast<double>(pic->pts) * av_q2d(s.filter->TimeBase());
        av_frame_unref(pic);
        return ok ? Read::Picture : Read::Skipped;
    }
    AVPacket* pkt = s.packet.get();
    int err = av_read_frame(s.input.ctx(), pkt);
    if (err == AVERROR(EAGAIN)) return Read::Again;
    if (err < 0) return Read::Ended;
    bool isVideo = pkt->stream_index == s.input.streamIndex();
    // A packet the decoder refuses leads to no picture in the loop below, and so to Skipped.
    // Draining the decoder on each call keeps room in it for the next packet.
    if (isVideo) avcodec_send_packet(s.decoder.ctx(), pkt);
    // The decoder holds its own reference to the data it still needs, so the packet can be emptied
    // at once for the next read.
    av_packet_unref(pkt);
    if (!isVideo) return Read::Skipped;

    // Take every picture the packet gave; the newest one counts.
    AVFrame* pic = s.picture.get();
    bool converted = false;
    // Each further picture overwrites the one before it in out, and seconds moves along with each
    // that converts. The loop ends when the decoder wants more data or reports an error.
    while (avcodec_receive_frame(s.decoder.ctx(), pic) == 0) {
        bool ok = s.converter.Convert(pic, out);
        converted = converted || ok;
        if (ok && seconds) {
            // Counted in the stream's time base: with 1/1000000, a value of 1500000 is 1.5
            // seconds.
            int64_t t = pic->best_effort_timestamp;
            *seconds =
                t == AV_NOPTS_VALUE ? -1.0 : static_cast<double>(t) * av_q2d(s.input.stream()->time_base);
        }
        av_frame_unref(pic);
    }
    return converted ? Read::Picture : Read::Skipped;
}
