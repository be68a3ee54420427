/*
 * Reads an AMR-NB or raw PCM file and emits it as blocks of 16-bit samples, on the thread that
 * calls Decoder. Open has to succeed first, since it sets up the event, stream and buffer that
 * Decoder works with. Decoder then loops until the file ends, a read fails or Stop changes
 * m_state. The event is reset while a block is being worked on and set after it, and Stop waits on
 * it. Close releases the stream and buffer, and for AMR the codec instance too.
 */
#include "components/avdeck/AudioDecoder.h"

#include "components/avdeck/AmrCodec.h"
#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaProcess.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace AVDECK {

namespace {

// Creates the event (manual reset, set) and the file stream and opens the path for reading.
int OpenStream(std::unique_ptr<talk_base::Event>& event, std::unique_ptr<talk_base::FileStream>& stream,
               const std::string& path, const char* function)
{
    // The event starts set, so a Stop before the first block does not wait.
    event.reset(new (std::nothrow) talk_base::Event(true, true));
    if (!event) {
        MEDIA_LOG_ERROR(function, "new talk_base::Event(true, true)");
        return kMediaNoMemory;
    }
    stream.reset(new (std::nothrow) talk_base::FileStream);
    if (!stream) {
        MEDIA_LOG_ERROR(function, "new talk_base::FileStream");
        return kMediaNoMemory;
    }
    int error = 0;
    if (!stream->Open(path, "rb", &error)) {
        MEDIA_LOG_ERROR(function, "File Open Error: %d", error);
        // Both Decoder methods take a null stream to mean that no file is open, so a failed open
        // must not leave one behind.
        stream.reset();
        return kMediaFileOpen;
    }
    return kMediaOk;
}

// Reads until `length` bytes are in or the file ends; the result of the last read.
talk_base::StreamResult ReadFull(talk_base::FileStream& stream, uint8_t* buffer, size_t length, size_t* got)
{
    *got = 0;
    int error = 0;
    // One Read may deliver fewer bytes than asked for, hence the loop.
    while (*got < length) {
        size_t read = 0;
        const talk_base::StreamResult result = stream.Read(buffer + *got, length - *got, &read, &error);
        // End of file after some bytes still counts as success, with *got below length; it is
        // reported as such just when nothing was read. A 10-byte file read in blocks of 6 gives 6,
        // then 4, then the end. Other failures are returned even after a partial read.
        if (result != talk_base::SR_SUCCESS)
            return *got > 0 && result == talk_base::SR_EOS ? talk_base::SR_SUCCESS : result;
        *got += read;
    }
    return talk_base::SR_SUCCESS;
}
}  // namespace

void CAudioDecoder::Stop()
{
    // The state has to change before the wait, so that the loop sees it at its next test once the
    // current block is done. It stays kStopping until an Open succeeds.
    m_state = kStopping;
    if (m_event)
        m_event->Wait(3000);
}

// ---- AMR-NB ------------------------------------------------------------------------------------

CAudioDecoderAmrnb::~CAudioDecoderAmrnb()
{
    Close();
    // Close returns early when there is no codec instance, so a buffer from an Open that failed at
    // AmrDec_Open is freed here. After a full Close the pointer is null and free does nothing.
    std::free(m_buffer);
}

int CAudioDecoderAmrnb::Open(const std::string& path)
{
    MEDIA_TRACE("AVDECK::CAudioDecoderAmrnb::Open");
    const char* const function = "AVDECK::CAudioDecoderAmrnb::Open";
    int rc = OpenStream(m_event, m_stream, path, function);
    if (rc != kMediaOk)
        return rc;
    uint8_t header[6];
    size_t got = 0;
    if (ReadFull(*m_stream, header, sizeof header, &got) != talk_base::SR_SUCCESS || got != sizeof header) {
        MEDIA_LOG_ERROR(function, "Read File Header Error: %d", static_cast<int>(got));
        m_stream.reset();
        // An empty file therefore gives kMediaFileRead, and one with 1 to 5 bytes gives
        // kMediaFileFormat.
        return got == 0 ? kMediaFileRead : kMediaFileFormat;
    }
    // Reading the magic also moves the stream to the first frame, where Decoder begins.
    if (std::memcmp(header, kAmrMagic, sizeof header) != 0) {
        MEDIA_LOG_ERROR(function, "AMR File Format Error!");
        m_stream.reset();
        return kMediaFileFormat;
    }
    if (!m_buffer)
        m_buffer = static_cast<uint8_t*>(std::calloc(kBufferBytes, 1));
    if (!m_buffer) {
        MEDIA_LOG_ERROR(function, "MALLOC Memory Error!");
        return kMediaNoMemory;
    }
    m_instance = AmrDec_Open();
    if (!m_instance) {
        MEDIA_LOG_ERROR(function, "AmrDec_Open Error!");
        return kMediaDecoderOpen;
    }
    m_state = kOpen;
    return kMediaOk;
}

int CAudioDecoderAmrnb::Decoder()
{
    MEDIA_TRACE("AVDECK::CAudioDecoderAmrnb::Decoder");
    if (!m_instance)
        return kMediaDecoderOpen;
    if (!m_stream)
        return kMediaFileOpen;
    int16_t block[160] = {0};
    // Bytes of an incomplete frame carried over from the previous round; they sit at the start of
    // m_buffer.
    size_t kept = 0;
    size_t read = 0;
    int error = 0;
    talk_base::StreamResult result = m_stream->Read(m_buffer, kBufferBytes, &read, &error);
    while (result == talk_base::SR_SUCCESS && m_state != kStopping) {
        m_event->Reset();
        const size_t available = read + kept;
        size_t consumed = 0;
        // Takes whole frames until the rest is too short. With 100 bytes of 32-byte frames, three
        // frames use 96, the fourth call sets length to 0, and the last 4 bytes are kept for the
        // next read to complete.
        for (;;) {
            int length = static_cast<int>(available - consumed);
            AmrDec_Decode(m_instance, m_buffer + consumed, &length, block);
            if (length <= 0)
                break;
            SignalSamples.emit(block, 160);
            consumed += static_cast<size_t>(length);
        }
        // A full buffer from which no frame could be taken would never change: drop its first byte.
        if (consumed == 0 && available == kBufferBytes)
            consumed = 1;
        kept = available - consumed;
        // Source and target can overlap, which memmove allows and memcpy does not.
        std::memmove(m_buffer, m_buffer + consumed, kept);
        m_event->Set();
        read = 0;
        result = m_stream->Read(m_buffer + kept, kBufferBytes - kept, &read, &error);
    }
    // A read error, or a stop before the end is reached, emits no completion. An incomplete frame
    // at the end of the file is dropped.
    if (result == talk_base::SR_EOS)
        SignalDecodeComplete.emit();
    return kMediaOk;
}

int CAudioDecoderAmrnb::Close()
{
    // The instance marks the decoder as open, so a second Close changes nothing and returns
    // kMediaDecoderOpen.
    if (!m_instance)
        return kMediaDecoderOpen;
    AmrDec_Close(m_instance);
    m_instance = nullptr;
    m_stream.reset();
    std::free(m_buffer);
    m_buffer = nullptr;
    return kMediaOk;
}

// ---- PCM ---------------------------------------------------------------------------------------

CAudioDecoderPcm::~CAudioDecoderPcm()
{
    Close();
}

int CAudioDecoderPcm::Open(const std::string& path)
{
    MEDIA_TRACE("AVDECK::CAudioDecoderPcm::Open");
    const int rc = OpenStream(m_event, m_stream, path, "AVDECK::CAudioDecoderPcm::Open");
    if (rc != kMediaOk)
        return rc;
    if (!m_buffer)
        m_buffer = static_cast<uint8_t*>(std::calloc(kBlockBytes, 1));
    if (!m_buffer) {
        MEDIA_LOG_ERROR("AVDECK::CAudioDecoderPcm::Open", "Malloc Memory Error");
        return kMediaNoMemory;
    }
    m_state = kOpen;
    return kMediaOk;
}

int CAudioDecoderPcm::Decoder()
{
    MEDIA_TRACE("AVDECK::CAudioDecoderPcm::Decoder");
    if (!m_stream || !m_buffer)
        return kMediaFileOpen;
    while (m_state != kStopping) {
        m_event->Reset();
        size_t got = 0;
        const talk_base::StreamResult result = ReadFull(*m_stream, m_buffer, kBlockBytes, &got);
        if (result == talk_base::SR_EOS) {
            // Set before leaving, or a later Stop would wait its full 3 seconds.
            m_event->Set();
            SignalDecodeComplete.emit();
            return kMediaOk;
        }
        if (result != talk_base::SR_SUCCESS) {
            m_event->Set();
            break;
        }
        // Listeners get full blocks, so a short last one is padded with silence; otherwise it
        // would end in samples of the block before.
        if (got < kBlockBytes)
            std::memset(m_buffer + got, 0, kBlockBytes - got);
        // Samples are little-endian, as this platform's.
        SignalSamples.emit(reinterpret_cast<const int16_t*>(m_buffer), kBlockBytes / 2);
        m_event->Set();
    }
    return kMediaOk;
}

int CAudioDecoderPcm::Close()
{
    // Nothing here depends on an earlier Open, so Close can be repeated and the destructor can
    // call it in any state.
    m_stream.reset();
    std::free(m_buffer);
    m_buffer = nullptr;
    return kMediaOk;
}

}  // namespace AVDECK
