// The choice of demuxer for the URL the engine opens.
#pragma once

#include "media/vidora/Demuxer/Common/TmxDemuxer.h"

// The demuxer for `url`, or null: for a URL shorter than 10 or longer than 1023 characters, and for
// a kind without a demuxer here, which is also reported to `notify` as OnDemuxError(4095).
TmxDemuxer* CreateDemuxer(TmxMemPool* pool, const char* url, TmxNotify* notify);
