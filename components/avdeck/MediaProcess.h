// The command object of avdeck, the media component, with the parameter records its command
// documents are read into, the factory that makes them, and the notification documents.
//
// Every command is handled on the host's calling thread: the handler reads its document into a
// record, emits the command's signal with it (the session controller's operation runs at once and
// writes its outcome into the record's result code), then writes the answer. A document the reads
// refuse skips the signal and answers the read's code: 1001 without a document, 1002 without the
// `media` root or a required element. Commands 3, 12, 17 and 18 answer nothing; an id without an
// entry answers -1 from the entry point and leaves both documents alone.
#pragma once

#include "components/CXMLObj.h"
#include "components/CZVSObject.h"
#include "platform/talkbase/Sigslot.h"

#include <cstdint>
#include <string>
#include <vector>

class CXML;

namespace AVDECK {

// The component identifier of avdeck.
extern const char kMediaComponentId[];

// Result codes of the component (they reach the main program unchanged in `ret`).
enum MediaResult {
    kMediaOk = 0,
    kMediaFailed = 1000,           // an audio-output or play-engine call failed
    kMediaNoInput = 1001,          // input document missing; write without an open file
    kMediaBadInput = 1002,         // `media` root or a required element missing or empty
    kMediaNoMemory = 1003,         // an object cannot be created
    kMediaFileOpen = 1502,         // file cannot be opened (or snapshot path missing)
    kMediaFileRead = 1503,         // file read or write failed
    kMediaFileFormat = 1504,       // file type not supported
    kMediaAudioInit = 1515,        // the audio layer cannot start
    kMediaAudioOpen = 1516,        // the audio stream cannot be opened or started
    kMediaAudioStop = 1517,        // the audio stream cannot be stopped or ended
    kMediaCameraIndex = 1520,      // camera index beyond the installed cameras
    kMediaCameraSetup = 1522,      // the camera cannot be set up at the asked size
    kMediaPlayFormat = 1530,       // the audio player's file format is not supported
    kMediaVideoOpen = 1531,        // the H.264 encoder library refused to open
    kMediaVideoEncode = 1532,      // the H.264 encoder library failed on a frame
    kMediaDecoderOpen = 1536,      // the audio decoder cannot be opened
    kMediaEngineCreate = 1540,     // the play engine's player cannot be created
    kMediaEngineRefused = 1541,    // the play engine refused the URL, a pause or a seek
    kMediaPreviewWindow = 1550,    // the preview's window is not known
    kMediaPreviewDraw = 1551,      // the preview cannot draw
    kMediaPreviewNoWindow = 1552,  // no preview window given
    kMediaMp4AudioTrack = 1560,    // creating the MP4 audio track failed
    kMediaMp4Video = 1566,         // storing the MP4 video parameters or a frame failed
    kMediaMp4Headers = 1567,       // storing the MP4 stream headers failed
    kMediaSnapshotType = 1570,     // a snapshot path without the ".bmp" extension
};

// Notification ids.
enum MediaNotify {
    kNotifyPreviewStatus = 4096,
    kNotifyRecordStatus = 4101,
    kNotifyRecordComplete = 4102,
    kNotifyPlayProgress = 4106,
    kNotifyPlayComplete = 4107,
    kNotifySnapshot = 4111,
};

// One audio or video device: its index and its name.
struct CMediaDevice
{
    int index = 0;
    std::string name;
};

// The records share two operations: Read (input document; the plain records answer -1 for a missing
// document, else 0) and Write (output document; the plain records write nothing).
class CMediaParam
{
public:
    virtual ~CMediaParam() = default;
    virtual int Read(CXML* input);
    virtual int Write(CXML* output);
};

class CMediaCapsParam : public CMediaParam
{
public:
    std::vector<CMediaDevice> inputs;
    std::vector<CMediaDevice> outputs;
    int result = 0;
};

class CMediaRecordParam : public CMediaParam
{
public:
    std::string audioCodec;
    int sampleRate = 8000;
    int audioDeviceId = 0;
    std::string videoCodec;
    int videoDeviceId = 0;
    int attachPreview = 1;
    int maxFrameRate = 15;
    int qp = 31;
    int width = 320;  // the documents may leave the size out: the preview's 320 x 240
    int height = 240;
    int hwnd = 0;
    int offsetX = 0;
    int offsetY = 0;
    int snapFrames = 0;
    std::string snapFile;
    std::string file;
    int timeout = 0;
    int result = 0;
};

class CMediaPlayParam : public CMediaParam
{
public:
    int hwnd = 0;
    int offsetX = 0;
    int offsetY = 0;
    int width = 320;
    int height = 240;
    int volume = 50;
    std::string file;
    int result = 0;
};

class CMediaPreviewParam : public CMediaParam
{
public:
    int hwnd = 0;
    int offsetX = 0;
    int offsetY = 0;
    int width = 320;
    int height = 240;
    int deviceId = 0;
    int timeout = 0;
    int result = 0;
};

// The XML forms: Read fills the record from a command document, Write adds the answer.
//
// Numbers go through atol; values that would reach an encoder or a picture buffer unchecked are
// brought into range: frame rate below 1 becomes 15 and above 30 becomes 30, qp is held to 0..51,
// width and height to even values of 16..1920.
class CXMLCMediaCapsParam : public CMediaCapsParam, public ZVS_XMPP::CXMLObj
{
public:
    int Read(CXML* input) override;  // ignores the input: 0
    // <media><ret/><device-list><input count><device name/>...</input><output ...>...</output>
    int Write(CXML* output) override;
};

class CXMLCMediaRecordParam : public CMediaRecordParam, public ZVS_XMPP::CXMLObj
{
public:
    int Read(CXML* input) override;
    int Write(CXML* output) override;
};

class CXMLCMediaPlayParam : public CMediaPlayParam, public ZVS_XMPP::CXMLObj
{
public:
    int Read(CXML* input) override;
    int Write(CXML* output) override;
};

class CXMLCMediaPreviewParam : public CMediaPreviewParam, public ZVS_XMPP::CXMLObj
{
public:
    int Read(CXML* input) override;
    int Write(CXML* output) override;
};

class CParserFactory
{
public:
    virtual ~CParserFactory() = default;
    // Each answers a new record with its defaults, or null when memory runs out; the caller owns it.
    virtual CMediaRecordParam* NewRecordParam() = 0;
    virtual CMediaPlayParam* NewPlayParam() = 0;
    virtual CMediaPreviewParam* NewPreviewParam() = 0;
    virtual CMediaCapsParam* NewCapsParam() = 0;
};

class CXmlFactory : public CParserFactory
{
public:
    CMediaRecordParam* NewRecordParam() override;
    CMediaPlayParam* NewPlayParam() override;
    CMediaPreviewParam* NewPreviewParam() override;
    CMediaCapsParam* NewCapsParam() override;
};

class CMediaProcess : public CZVSObject, public ZVS_XMPP::CXMLObj, public sigslot::has_slots
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    // The factory is not owned; it outlives the command object.
    explicit CMediaProcess(CParserFactory* factory);

    int QueryAudioCaps(CXML* input, CXML* output);
    int QueryVideoCaps(CXML* input, CXML* output);
    int Record(CXML* input, CXML* output);
    int RecordStop(CXML* input, CXML* output);
    int Play(CXML* input, CXML* output);
    int PlayPause(CXML* input, CXML* output);
    int PlayRestore(CXML* input, CXML* output);
    int PlayStop(CXML* input, CXML* output);
    int PlaySeek(CXML* input, CXML* output);
    int VideoPreview(CXML* input, CXML* output);
    int VideoPreviewStop(CXML* input, CXML* output);
    int VideoAdvancedSetting(CXML* input, CXML* output);
    int SnapShoot(CXML* input, CXML* output);

    // One signal per command, in the order of the command set; emitted on the calling thread.
    sigslot::signal1<CMediaCapsParam*> SignalAudioCaps;
    sigslot::signal1<CMediaCapsParam*> SignalVideoCaps;
    sigslot::signal1<CMediaRecordParam*> SignalRecord;
    sigslot::signal0<> SignalRecordStop;
    sigslot::signal1<CMediaPlayParam*> SignalPlay;
    sigslot::signal0<> SignalPlayPause;
    sigslot::signal0<> SignalPlayRestore;
    sigslot::signal0<> SignalPlayStop;
    sigslot::signal1<uint32_t> SignalPlaySeek;
    sigslot::signal1<CMediaPreviewParam*> SignalVideoPreview;
    sigslot::signal0<> SignalVideoPreviewStop;
    sigslot::signal0<> SignalVideoSetting;
    sigslot::signal1<const std::string&> SignalSnapShoot;

private:
    // <media><ret>code</ret></media> into the output document when there is one.
    void WriteCode(CXML* output, int code);
    // Read, signal, write, destroy: the three parameter commands.
    template <class Param, class Signal>
    int RunParamCommand(Param* param, Signal& signal, CXML* input, CXML* output);
    // New caps record, signal, caps answer, destroy: the two device lists.
    int RunCapsCommand(sigslot::signal1<CMediaCapsParam*>& signal, CXML* output);

    CParserFactory* m_factory;
};

// Notification documents, built as the controller sends them.
// 4096: type 2, then first-capture 2 for status 4 or time-out 2 for status 2.
void BuildPreviewStatus(CXML& document, int status);
// 4101: file (when not empty), type, first-capture (when not 0), then time-start (kind 1) or
// time-out (kind 2) carrying the type.
void BuildRecordStatus(CXML& document, const std::string& path, int firstCapture, int kind, int type);
// 4102: file, type, time.
void BuildRecordComplete(CXML& document, const std::string& path, int timeMs, int type);
// 4106: file, type, progress, total.
void BuildPlayProgress(CXML& document, const std::string& path, int playedMs, int totalMs, int type);
// 4107: file, type; with an error code also error.
void BuildPlayComplete(CXML& document, const std::string& path, int type);
void BuildPlayStatus(CXML& document, const std::string& path, int status, int type);
// 4111: file, error-code.
void BuildSnapshotResult(CXML& document, const std::string& path, int result);
// Sends a notification of avdeck through the host.
void SendMediaNotify(int notifyId, CXML& document);

}  // namespace AVDECK
