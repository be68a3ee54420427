// Fuzz target of avdeck's file decoders: the first byte picks the AMR or the PCM decoder (and for
// AMR whether the file magic is put in front), the rest is the file. A file the decoder opens must be
// read to its completion signal, once; one it refuses must give 1503 or 1504. Never a loop, a read
// outside the file or a crash.
#include "components/avdeck/AmrCodec.h"
#include "components/avdeck/AudioDecoder.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
struct Count : sigslot::has_slots
{
    void OnSamples(const int16_t* samples, int n)
    {
        if (n != 160 || !samples)
            __builtin_trap();
        volatile int16_t sink = samples[0] ^ samples[159];
        (void)sink;
    }
    void OnComplete() { ++completes; }
    int completes = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool amr = !(data[0] & 1);
    const bool magic = amr && (data[0] & 2);
    const int fd = memfd_create("avdeck-fuzz", 0);
    if (fd < 0)
        return 0;
    if (magic && write(fd, AVDECK::kAmrMagic, sizeof AVDECK::kAmrMagic) != sizeof AVDECK::kAmrMagic) {
        close(fd);
        return 0;
    }
    if (size > 1 && write(fd, data + 1, size - 1) != ssize_t(size - 1)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    Count count;
    int rc;
    if (amr) {
        AVDECK::CAudioDecoderAmrnb decoder;
        decoder.SignalSamples.connect(&count, &Count::OnSamples);
        decoder.SignalDecodeComplete.connect(&count, &Count::OnComplete);
        rc = decoder.Open(path);
        if (rc == 0 && (decoder.Decoder() != 0 || count.completes != 1))
            __builtin_trap();
        if (rc != 0 && rc != 1503 && rc != 1504)
            __builtin_trap();
    } else {
        AVDECK::CAudioDecoderPcm decoder;
        decoder.SignalSamples.connect(&count, &Count::OnSamples);
        decoder.SignalDecodeComplete.connect(&count, &Count::OnComplete);
        rc = decoder.Open(path);
        if (rc != 0 || decoder.Decoder() != 0 || count.completes != 1)
            __builtin_trap();
    }
    close(fd);
    return 0;
}
