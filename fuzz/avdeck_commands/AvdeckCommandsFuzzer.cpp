// Fuzz target of avdeck's command object: the first byte picks a command id (the thirteen of the
// command set, 8, 9 and others without an entry) and whether the input and output documents are
// given; the rest is the input document. Every handled command must answer 0 with a code the
// reads can produce or the stand-in gives; an id without an entry must answer -1 and leave both
// documents as they were. The numbers of the record and preview documents that size pictures,
// divide or name a window must arrive in range (frame rate 1..30, qp 0..51, even sizes of
// 16..1920) and are put to use: the frame interval, a preview started on the window handle (no
// window is registered: 1550 or 1552), and for small pictures the H.264 encoder on one frame.
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/MediaStandIn.h"
#include "components/avdeck/VideoCapture.h"
#include "components/avdeck/VideoEncoder.h"
#include "components/avdeck/VideoPreview.h"
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
const int kIds[] = {1,  2, 3, 6, 7,  11,    12,   16, 17, 18, 19, 20,
                    26, 8, 9, 0, -1, 65540, 4096, 21, 27, 5,  10, 13};

bool EvenSize(int size)
{
    return size >= 16 && size <= 1920 && size % 2 == 0;
}

void UseWindow(int hwnd, int width, int height)
{
    static AVDECK::CVideoCapture camera;  // never prepared: its frames never come
    AVDECK::CVideoPreview preview;
    const int rc = preview.Start(&camera, hwnd, width, height);
    if (rc != (hwnd ? AVDECK::kMediaPreviewWindow : AVDECK::kMediaPreviewNoWindow))
        __builtin_trap();
    preview.Stop();
}

struct VideoNumbers : sigslot::has_slots
{
    void OnRecord(AVDECK::CMediaRecordParam* p)
    {
        if (p->maxFrameRate < 1 || p->maxFrameRate > 30 || p->qp < 0 || p->qp > 51 || !EvenSize(p->width) ||
            !EvenSize(p->height))
            __builtin_trap();
        AVDECK::CFrameRateCap cap;
        cap.SetInterval(1000 / p->maxFrameRate);
        int duration = 0;
        cap.Admit(0, &duration);
        UseWindow(p->hwnd, p->width, p->height);
        if (p->width * p->height > 64 * 64)
            return;
        AVDECK::CVideoEncoderH264 encoder(p->width, p->height, p->qp, p->maxFrameRate);
        if (encoder.Open() != 0)
            __builtin_trap();
        std::vector<uint8_t> picture(static_cast<size_t>(p->width) * p->height * 3 / 2, 0x80);
        AVDECK::CMediaFrame frame;
        frame.data = picture.data();
        frame.size = static_cast<int>(picture.size());
        frame.width = p->width;
        frame.height = p->height;
        if (encoder.Encode(&frame) != 0)
            __builtin_trap();
        encoder.Close();
    }
    void OnPreview(AVDECK::CMediaPreviewParam* p)
    {
        if (!EvenSize(p->width) || !EvenSize(p->height))
            __builtin_trap();
        UseWindow(p->hwnd, p->width, p->height);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static AVDECK::CXmlFactory factory;
    static AVDECK::CMediaProcess process(&factory);
    static AVDECK::CMediaStandIn standIn(&process);
    static VideoNumbers numbers;
    static bool connected = [] {
        process.SignalRecord.connect(&numbers, &VideoNumbers::OnRecord);
        process.SignalVideoPreview.connect(&numbers, &VideoNumbers::OnPreview);
        return true;
    }();
    (void)connected;
    const int id = kIds[(data[0] & 0x3F) % (sizeof kIds / sizeof kIds[0])];
    const bool withInput = !(data[0] & 0x40);
    const bool withOutput = !(data[0] & 0x80);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CXML input(text.c_str());
    const std::string before = input.GetDoc();
    CXML output;
    const int rc = process.DispatchCommand(id, withInput ? &input : nullptr, withOutput ? &output : nullptr);
    bool known = false;
    for (int k : {1, 2, 3, 6, 7, 11, 12, 16, 17, 18, 19, 20, 26})
        known = known || k == id;
    if (!known) {
        if (rc != -1 || !output.GetDoc().empty() || input.GetDoc() != before)
            __builtin_trap();
        return 0;
    }
    if (rc != 0)
        __builtin_trap();
    if (withOutput && !output.GetDoc().empty()) {
        output.ResetPos();
        if (!output.FindElem("media"))
            __builtin_trap();
        output.IntoElem();
        if (!output.FindElem("ret"))
            __builtin_trap();
        const std::string code = output.GetData();
        if (code != "0" && code != "1001" && code != "1002" && code != "1003" && code != "1502")
            __builtin_trap();
    }
    return 0;
}
