// The H.264 codec table over libavcodec's H.264 decoder. One packet in, at most one picture out:
// the decoder runs on one thread, so a stream without reordering gives its picture at once. A
// picture comes out as the planes of a packed I420 picture: the decoder's own planes when their
// pitch is the picture width, else rows copied into the instance's own buffer.
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Decoder/TmxCodecTable.h"
#include "media/vidora/Decoder/TmxDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>
#include <new>

namespace {

struct FavcContext
{
    AVCodecContext* codec;
    AVFrame* frame;
    AVPacket* packet;
    uint8_t* input;  // the packet with libavcodec's zeroed padding behind it
    int inputCapacity;
    uint8_t* picture;  // packed I420
    int pictureCapacity;
    TmxPlanes planes;
};

uint32_t FavcInfo()
{
    return 0x034B0000;
}

void FavcDestroy(void* instance)
{
    auto* context = static_cast<FavcContext*>(instance);
    if (!context)
        return;
    avcodec_free_context(&context->codec);
    av_frame_free(&context->frame);
    av_packet_free(&context->packet);
    TmxFreeSafe(&context->input);
    TmxFreeSafe(&context->picture);
    TmxFree(&context);
}

void* FavcCreate()
{
    auto* context = static_cast<FavcContext*>(TmxMallocZero(sizeof(FavcContext)));
    if (!context)
        return nullptr;
    const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
    context->codec = h264 ? avcodec_alloc_context3(h264) : nullptr;
    context->frame = av_frame_alloc();
    context->packet = av_packet_alloc();
    if (!context->codec || !context->frame || !context->packet) {
        FavcDestroy(context);
        return nullptr;
    }
    context->codec->thread_count = 1;
    if (avcodec_open2(context->codec, h264, nullptr) < 0) {
        FavcDestroy(context);
        return nullptr;
    }
    return context;
}

// Copies `rows` rows of `width` bytes from a plane with pitch `pitch` to `out`.
uint8_t* CopyPlane(uint8_t* out, const uint8_t* plane, int pitch, int width, int rows)
{
    for (int r = 0; r < rows; ++r)
        std::memcpy(out + static_cast<size_t>(r) * width, plane + static_cast<size_t>(r) * pitch, width);
    return out + static_cast<size_t>(width) * rows;
}

int FavcDecode(void* instance, const uint8_t* input, int length, uint8_t** output, int* outputLength)
{
    auto* context = static_cast<FavcContext*>(instance);
    if (outputLength)
        *outputLength = 0;
    if (!context || !input || length <= 0 || !output || !outputLength)
        return 0;
    if (length > context->inputCapacity) {
        TmxFreeSafe(&context->input);
        context->input =
            static_cast<uint8_t*>(TmxMalloc(static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context->input) {
            context->inputCapacity = 0;
            return 0;
        }
        context->inputCapacity = length;
    }
    av_frame_unref(context->frame);  // the previous picture's planes end here
    std::memcpy(context->input, input, length);
    std::memset(context->input + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    context->packet->data = context->input;
    context->packet->size = length;
    if (avcodec_send_packet(context->codec, context->packet) < 0)
        return 0;
    if (avcodec_receive_frame(context->codec, context->frame) < 0)
        return 0;
    AVFrame* f = context->frame;
    const int width = f->width;
    const int height = f->height;
    const bool planar420 = f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P;
    if (!planar420 || width <= 0 || height <= 0 || (width & 1) || (height & 1)) {
        av_frame_unref(f);
        return 0;
    }
    const int size = width * height * 3 / 2;
    if (f->linesize[0] == width && f->linesize[1] == width / 2 && f->linesize[2] == width / 2) {
        // Already tightly packed: the decoder's own planes serve until the next call.
        context->planes = {f->data[0], f->data[1], f->data[2], width, height};
    } else {
        if (size > context->pictureCapacity) {
            TmxFreeSafe(&context->picture);
            context->picture = static_cast<uint8_t*>(TmxMallocPadded(size));
            context->pictureCapacity = context->picture ? size : 0;
            if (!context->picture) {
                av_frame_unref(f);
                return 0;
            }
        }
        uint8_t* out = CopyPlane(context->picture, f->data[0], f->linesize[0], width, height);
        out = CopyPlane(out, f->data[1], f->linesize[1], width / 2, height / 2);
        CopyPlane(out, f->data[2], f->linesize[2], width / 2, height / 2);
        context->planes = {context->picture, context->picture + width * height,
                           context->picture + width * height + width * height / 4, width, height};
    }
    *output = reinterpret_cast<uint8_t*>(&context->planes);
    *outputLength = size;
    return 1;
}

int FavcStatus(void* instance)
{
    return instance ? 0 : -1;
}

void FavcSetParam(void*, uint32_t, int32_t) {}

int32_t FavcGetParam(void*, uint32_t)
{
    return -1;
}

}  // namespace

extern "C" CodecTable* FAVC_Init()
{
    auto* table = static_cast<CodecTable*>(TmxMallocz(sizeof(CodecTable)));
    if (!table)
        return nullptr;
    *table = {&FavcInfo, &FavcCreate, &FavcDestroy, &FavcDecode, &FavcStatus, &FavcSetParam, &FavcGetParam};
    return table;
}
