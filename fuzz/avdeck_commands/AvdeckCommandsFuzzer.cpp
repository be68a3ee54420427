// Fuzz target of avdeck's command object: the first byte picks a command id (the thirteen of the
// command set, 8, 9 and others without an entry) and whether the input and output documents are
// given; the rest is the input document. Every command runs through the real session controller
// with the synthetic camera and microphone and the null speaker; the files it records, plays and
// snapshots are kept inside one temporary folder (the document's path keeps only its extension).
// Every handled command must answer 0 with a number in `ret`; an id without an entry must answer
// -1 and leave both documents as they were. The numbers of the record and preview documents that size
// pictures, divide or name a window must arrive in range (frame rate 1..30, qp 0..51, even sizes of 16..1920)
// and are put to use: the frame interval, a preview started on the window handle (no window is registered:
// 1550 or 1552), and for small pictures the H.264 encoder on one frame.
#include "components/avdeck/Media.h"
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/VideoCapture.h"
#include "components/avdeck/VideoEncoder.h"
#include "components/avdeck/VideoPreview.h"
#include "fuzz/common/FuzzTemp.h"
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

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
// Hands every command on to the controller, with the file names moved into the fuzzer's folder.
struct Sandbox : sigslot::has_slots
{
    explicit Sandbox(AVDECK::CMediaProcess* process) : media(&unused)
    {
        std::string pattern = FuzzTempFolder() + "/avdeck-fuzz-XXXXXX";
        folder = mkdtemp(&pattern[0]) ? pattern : FuzzTempFolder();
        process->SignalAudioCaps.connect(this, &Sandbox::AudioCaps);
        process->SignalVideoCaps.connect(this, &Sandbox::VideoCaps);
        process->SignalRecord.connect(this, &Sandbox::Record);
        process->SignalRecordStop.connect(this, &Sandbox::RecordStop);
        process->SignalPlay.connect(this, &Sandbox::Play);
        process->SignalPlayPause.connect(this, &Sandbox::PlayPause);
        process->SignalPlayRestore.connect(this, &Sandbox::PlayRestore);
        process->SignalPlayStop.connect(this, &Sandbox::PlayStop);
        process->SignalPlaySeek.connect(this, &Sandbox::PlaySeek);
        process->SignalVideoPreview.connect(this, &Sandbox::Preview);
        process->SignalVideoPreviewStop.connect(this, &Sandbox::PreviewStop);
        process->SignalVideoSetting.connect(this, &Sandbox::Setting);
        process->SignalSnapShoot.connect(this, &Sandbox::SnapShoot);
    }
    std::string Inside(const std::string& path) const
    {
        return folder + "/f" + AVDECK::MediaFileExtension(path).substr(0, 8);
    }
    void AudioCaps(AVDECK::CMediaCapsParam* p) { media.QueryAudioCaps(p); }
    void VideoCaps(AVDECK::CMediaCapsParam* p) { media.QueryVideoCaps(p); }
    void Record(AVDECK::CMediaRecordParam* p)
    {
        p->file = Inside(p->file);
        p->snapFile = Inside(p->snapFile);
        media.Record(p);
    }
    void RecordStop() { media.RecordStop(); }
    void Play(AVDECK::CMediaPlayParam* p)
    {
        p->file = Inside(p->file);
        media.Play(p);
    }
    void PlayPause() { media.PlayPause(); }
    void PlayRestore() { media.PlayRestore(); }
    void PlayStop() { media.PlayStop(); }
    void PlaySeek(uint32_t ms) { media.PlaySeek(ms); }
    void Preview(AVDECK::CMediaPreviewParam* p) { media.VideoPreview(p); }
    void PreviewStop() { media.VideoPreviewStop(); }
    void Setting() { media.VideoAdvancedSetting(); }
    void SnapShoot(const std::string& path) { media.SnapShoot(Inside(path)); }

    std::string folder;
    AVDECK::CXmlFactory unusedFactory;
    AVDECK::CMediaProcess unused{&unusedFactory};
    AVDECK::CMedia media;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static bool devices = [] {
        setenv("MIREL_VIDEO_DEVICE", "synthetic:fps=30", 1);
        setenv("MIREL_AUDIO_DEVICE", "sine", 1);
        return true;
    }();
    (void)devices;
    static AVDECK::CXmlFactory factory;
    static AVDECK::CMediaProcess process(&factory);
    // Never destroyed: at exit the camera manager's table may already be gone when a controller
    // would stop its preview.
    static Sandbox* sandbox = new Sandbox(&process);
    (void)sandbox;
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
        if (code.empty() || code.find_first_not_of("-0123456789") != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
