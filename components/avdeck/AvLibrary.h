// FFmpeg's libraries (the AAC encoder and the MP4 muxer), loaded when first needed rather than
// linked: Debian's build of them brings the X11 and video-acceleration libraries along, which a
// component must not need to be loaded. Every call goes through the table: AV(avcodec_open2)(...).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

// clang-format off
#define AVDECK_AV_FUNCTIONS(X) \
    X(avcodec_find_encoder) X(avcodec_alloc_context3) X(avcodec_free_context) X(avcodec_open2) \
    X(avcodec_send_frame) X(avcodec_receive_packet) X(av_packet_alloc) X(av_packet_free) \
    X(av_packet_unref) X(av_new_packet) X(av_frame_alloc) X(av_frame_free) \
    X(av_frame_get_buffer) X(av_frame_make_writable) X(av_channel_layout_default) \
    X(av_channel_layout_copy) X(av_mallocz) X(av_freep) X(av_dict_set) X(av_dict_set_int) \
    X(av_dict_free) X(av_malloc) X(avformat_alloc_output_context2) X(avio_alloc_context) \
    X(avio_context_free) X(avio_flush) X(avio_seek) X(avformat_new_stream) X(avformat_write_header) \
    X(av_write_frame) X(av_write_trailer) X(avformat_free_context)
// clang-format on

namespace AVDECK {

struct AvLibrary
{
    bool ok = false;  // every function below was found
#define AVDECK_AV_MEMBER(name) decltype(&::name) name = nullptr;
    AVDECK_AV_FUNCTIONS(AVDECK_AV_MEMBER)
#undef AVDECK_AV_MEMBER
};

// The table, loaded on the first call (thread-safe); `ok` false when a library or function is
// missing.
const AvLibrary& AvLib();

}  // namespace AVDECK

#define AV(name) (::AVDECK::AvLib().name)
