#include "platform/media/JpegScanlineEncoder.h"

// The library's header needs FILE and size_t declared first.
#include <cstdio>
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
// clang-format on
#include <turbojpeg.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace {

// The library reports a failure by calling error_exit, which must not return: it jumps back into
// Encode with the message.
struct ErrorJump {
    jpeg_error_mgr manager;  // first: the library's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void ExitByJump(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorJump*>(info->err);
    (*info->err->format_message)(info, errors->text);
    std::longjmp(errors->jump, 1);
}

void KeepQuiet(j_common_ptr) {}  // warnings stay off standard error

}  // namespace

struct JpegScanlineEncoder::State {
    jpeg_compress_struct info{};
    ErrorJump errors{};
    bool created = false;
    unsigned char* buffer = nullptr;  // malloc'ed; sized for the largest picture so far
    unsigned long capacity = 0;
    std::vector<JSAMPROW> rows;
};

JpegScanlineEncoder::JpegScanlineEncoder() : m(std::make_unique<State>()) {
    m->info.err = jpeg_std_error(&m->errors.manager);
    m->errors.manager.error_exit = ExitByJump;
    m->errors.manager.output_message = KeepQuiet;
    if (setjmp(m->errors.jump)) return;  // left uncreated: Encode fails
    jpeg_create_compress(&m->info);
    m->created = true;
}

JpegScanlineEncoder::~JpegScanlineEncoder() {
    if (m->created) jpeg_destroy_compress(&m->info);
    std::free(m->buffer);
}

bool JpegScanlineEncoder::Encode(const BgrRows& picture, int quality, std::span<const uint8_t>& out,
                                 std::string* error) {
    out = {};
    State& s = *m;
    auto fail = [error](const char* text) {
        if (error) *error = text;
        return false;
    };
    if (!s.created) return fail("JPEG compressor could not be created");
    if (picture.Empty()) return fail("empty or inconsistent frame");
    const int width = picture.Width(), height = picture.Height();
    const unsigned long needed = tjBufSize(width, height, TJSAMP_420);
    if (needed == static_cast<unsigned long>(-1)) return fail("frame too large for JPEG");
    if (s.capacity < needed) {
        std::free(s.buffer);
        s.buffer = static_cast<unsigned char*>(std::malloc(needed));
        s.capacity = s.buffer ? needed : 0;
        if (!s.buffer) return fail("out of memory for the JPEG buffer");
    }
    s.rows.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) s.rows[static_cast<size_t>(y)] = const_cast<JSAMPROW>(picture.Row(y));

    if (setjmp(s.errors.jump)) {
        jpeg_abort_compress(&s.info);
        return fail(s.errors.text);
    }
    jpeg_compress_struct& info = s.info;
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.in_color_space = JCS_EXT_BGR;
    info.input_components = 3;
    jpeg_set_defaults(&info);
    const int q = std::clamp(quality, 1, 100);
    jpeg_set_quality(&info, q, TRUE);
    info.dct_method = q >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
    jpeg_set_colorspace(&info, JCS_YCbCr);
    // 4:2:0: luma at full size, both chroma planes at half in each direction.
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    unsigned char* bytes = s.buffer;
    unsigned long size = s.capacity;
    jpeg_mem_dest(&info, &bytes, &size);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, s.rows.data() + info.next_scanline,
                             info.image_height - info.next_scanline);
    jpeg_finish_compress(&info);
    if (bytes != s.buffer) {  // the library outgrew ours and made its own
        std::free(s.buffer);
        s.buffer = bytes;
        s.capacity = size;
    }
    out = std::span<const uint8_t>(bytes, size);
    return true;
}
