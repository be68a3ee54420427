#include "media/vidora/codecs/aac/AacCodec.h"

// The channel elements of a block are not read yet: a block is taken as it stands, with no PCM
// and the stream's channels unchanged. The framing accounts for the frame all the same, so the
// stream is cut and described correctly.
int AacDecodeRawDataBlock(AacDecoder*, TmxCheckedBits*, AacCodec*, AacStreamInfo*)
{
    return 0;
}
