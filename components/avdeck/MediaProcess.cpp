#include "components/avdeck/MediaProcess.h"

#include "components/avdeck/MediaLog.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace AVDECK {

const char kMediaComponentId[] = "{63A0A594-2554-5ac0-22EA-1B6945B7139C}";

namespace {

// Brings the numbers that size pictures and drive encoders into range.
void ClampRate(int& rate)
{
    if (rate < 1)
        rate = 15;
    else if (rate > 30)
        rate = 30;
}

void ClampQp(int& qp)
{
    qp = std::clamp(qp, 0, 51);
}

void ClampSize(int& size)
{
    size = std::clamp(size, 16, 1920) & ~1;
}

// Attaches the input, finds `media` and goes into it: 0, or 1001 / 1002.
int EnterMedia(ZVS_XMPP::CXMLObj& reader, CXML* input)
{
    CXML* document = nullptr;
    if (!reader.AttachInput(input, &document))
        return kMediaNoInput;
    document->ResetPos();
    if (!reader.FindField("media", true))
        return kMediaBadInput;
    document->IntoElem();
    return kMediaOk;
}

int WriteResult(ZVS_XMPP::CXMLObj& writer, CXML* output, int result)
{
    if (writer.SetOutputXml(output))
        writer.WriteCodeElement("media", result, "ret");
    return 0;
}

void AddDeviceList(CXML* output, const char* name, const std::vector<CMediaDevice>& devices)
{
    output->AddChildElem(name);
    output->AddChildAttrib("count", static_cast<int>(devices.size()));
    output->IntoElem();
    for (const CMediaDevice& device : devices) {
        output->AddChildElem("device");
        output->AddChildAttrib("name", device.name.c_str());
    }
    output->OutOfElem();
}

}  // namespace

// ---- plain records ---------------------------------------------------------------------------

int CMediaParam::Read(CXML* input)
{
    return input ? 0 : -1;
}

int CMediaParam::Write(CXML*)
{
    return 0;
}

// ---- XML forms -------------------------------------------------------------------------------

int CXMLCMediaCapsParam::Read(CXML*)
{
    return 0;
}

int CXMLCMediaCapsParam::Write(CXML* output)
{
    CXML* document = nullptr;
    if (!AttachOutput(output, &document))
        return 0;
    document->AddElem("media");
    document->AddChildElem("ret", result);
    document->AddChildElem("device-list");
    document->IntoElem();
    AddDeviceList(document, "input", inputs);
    AddDeviceList(document, "output", outputs);
    document->OutOfElem();
    return 0;
}

int CXMLCMediaRecordParam::Read(CXML* input)
{
    result = EnterMedia(*this, input);
    if (result != kMediaOk)
        return result;
    CXML* document = m_input;
    if (FindField("audio", true)) {
        document->IntoElem();
        GetIntField(audioDeviceId, "device-id", true, true);
        GetStringField(audioCodec, "codec", true, true);
        GetIntField(sampleRate, "sample-rate", true, true);
        document->OutOfElem();
    }
    if (FindField("video", true)) {
        document->IntoElem();
        GetStringField(videoCodec, "codec", true, true);
        GetIntField(videoDeviceId, "device-id", true, true);
        GetBoolField(attachPreview, "attach-preview", true, true);
        GetIntField(maxFrameRate, "max-frame-rate", true, true);
        GetIntField(qp, "qp", true, true);
        GetIntField(width, "width", true, true);
        GetIntField(height, "height", true, true);
        GetIntField(hwnd, "hwnd", true, true);
        GetIntField(offsetX, "offset-x", true, true);
        GetIntField(offsetY, "offset-y", true, true);
        document->OutOfElem();
    }
    if (FindField("snap-shoot", true)) {
        document->IntoElem();
        GetIntField(snapFrames, "frames", true, true);
        GetStringField(snapFile, "file", true, true);
        document->OutOfElem();
    }
    if (!GetStringField(file, "file", true, true))
        result = kMediaBadInput;
    GetIntField(timeout, "time-out", true, true);
    ClampRate(maxFrameRate);
    ClampQp(qp);
    ClampSize(width);
    ClampSize(height);
    return result;
}

int CXMLCMediaRecordParam::Write(CXML* output)
{
    return WriteResult(*this, output, result);
}

int CXMLCMediaPlayParam::Read(CXML* input)
{
    result = EnterMedia(*this, input);
    if (result != kMediaOk)
        return result;
    CXML* document = m_input;
    if (!GetStringField(file, "file", true, true))
        result = kMediaBadInput;
    GetIntField(volume, "volume", true, true);
    if (FindField("video", true)) {
        document->IntoElem();
        const bool window = GetIntField(hwnd, "hwnd", true, true);
        if (window) {
            GetIntField(offsetX, "offset-x", true, true);
            GetIntField(offsetY, "offset-y", true, true);
            GetIntField(width, "width", true, true);
            GetIntField(height, "height", true, true);
        }
        document->OutOfElem();
        if (!window)
            return result = kMediaBadInput;
    }
    ClampSize(width);
    ClampSize(height);
    return result;
}

int CXMLCMediaPlayParam::Write(CXML* output)
{
    return WriteResult(*this, output, result);
}

int CXMLCMediaPreviewParam::Read(CXML* input)
{
    result = EnterMedia(*this, input);
    if (result != kMediaOk)
        return result;
    if (!GetIntField(hwnd, "hwnd", true, true))
        return result = kMediaBadInput;
    GetIntField(deviceId, "device-id", true, true);
    GetIntField(offsetX, "offset-x", true, true);
    GetIntField(offsetY, "offset-y", true, true);
    GetIntField(width, "width", true, true);
    GetIntField(height, "height", true, true);
    GetIntField(timeout, "time-out", true, true);
    ClampSize(width);
    ClampSize(height);
    return result;
}

int CXMLCMediaPreviewParam::Write(CXML* output)
{
    return WriteResult(*this, output, result);
}

CMediaRecordParam* CXmlFactory::NewRecordParam()
{
    return new (std::nothrow) CXMLCMediaRecordParam;
}
CMediaPlayParam* CXmlFactory::NewPlayParam()
{
    return new (std::nothrow) CXMLCMediaPlayParam;
}
CMediaPreviewParam* CXmlFactory::NewPreviewParam()
{
    return new (std::nothrow) CXMLCMediaPreviewParam;
}
CMediaCapsParam* CXmlFactory::NewCapsParam()
{
    return new (std::nothrow) CXMLCMediaCapsParam;
}

// ---- command object --------------------------------------------------------------------------

const ZVSCommandEntry CMediaProcess::s_commands[] = {ZVS_COMMAND(1, CMediaProcess::QueryAudioCaps),
                                                     ZVS_COMMAND(2, CMediaProcess::QueryVideoCaps),
                                                     ZVS_COMMAND(11, CMediaProcess::Record),
                                                     ZVS_COMMAND(12, CMediaProcess::RecordStop),
                                                     ZVS_COMMAND(16, CMediaProcess::Play),
                                                     ZVS_COMMAND(17, CMediaProcess::PlayPause),
                                                     ZVS_COMMAND(18, CMediaProcess::PlayRestore),
                                                     ZVS_COMMAND(19, CMediaProcess::PlayStop),
                                                     ZVS_COMMAND(20, CMediaProcess::PlaySeek),
                                                     ZVS_COMMAND(6, CMediaProcess::VideoPreview),
                                                     ZVS_COMMAND(7, CMediaProcess::VideoPreviewStop),
                                                     ZVS_COMMAND(3, CMediaProcess::VideoAdvancedSetting),
                                                     ZVS_COMMAND(26, CMediaProcess::SnapShoot),
                                                     ZVS_END_COMMANDS};
const ZVSNotifyEntry CMediaProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CMediaProcess, CZVSObject)

CMediaProcess::CMediaProcess(CParserFactory* factory) : m_factory(factory) {}

void CMediaProcess::WriteCode(CXML* output, int code)
{
    ZVS_XMPP::CXMLObj writer;
    WriteResult(writer, output, code);
}

template <class Param, class Signal>
int CMediaProcess::RunParamCommand(Param* param, Signal& signal, CXML* input, CXML* output)
{
    if (!param) {
        MEDIA_LOG_ERROR("AVDECK::CMediaProcess", "cannot create the parameter record");
        WriteCode(output, kMediaNoMemory);
        return 0;
    }
    if (param->Read(input) == 0)
        signal.emit(param);
    param->Write(output);
    delete param;
    return 0;
}

int CMediaProcess::RunCapsCommand(sigslot::signal1<CMediaCapsParam*>& signal, CXML* output)
{
    CMediaCapsParam* caps = m_factory ? m_factory->NewCapsParam() : nullptr;
    if (!caps) {
        MEDIA_LOG_ERROR("AVDECK::CMediaProcess", "cannot create the caps record");
        WriteCode(output, kMediaNoMemory);
        return 0;
    }
    signal.emit(caps);
    caps->Write(output);
    delete caps;
    return 0;
}

int CMediaProcess::QueryAudioCaps(CXML*, CXML* output)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::QueryAudioCaps");
    return RunCapsCommand(SignalAudioCaps, output);
}

int CMediaProcess::QueryVideoCaps(CXML*, CXML* output)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::QueryVideoCaps");
    return RunCapsCommand(SignalVideoCaps, output);
}

int CMediaProcess::Record(CXML* input, CXML* output)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::Record");
    return RunParamCommand(m_factory ? m_factory->NewRecordParam() : nullptr, SignalRecord, input, output);
}

int CMediaProcess::Play(CXML* input, CXML* output)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::Play");
    return RunParamCommand(m_factory ? m_factory->NewPlayParam() : nullptr, SignalPlay, input, output);
}

int CMediaProcess::VideoPreview(CXML* input, CXML* output)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::VideoPreview");
    return RunParamCommand(m_factory ? m_factory->NewPreviewParam() : nullptr, SignalVideoPreview, input,
                           output);
}

int CMediaProcess::RecordStop(CXML*, CXML*)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::RecordStop");
    SignalRecordStop.emit();
    return 0;
}

int CMediaProcess::PlayPause(CXML*, CXML*)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::PlayPause");
    SignalPlayPause.emit();
    return 0;
}

int CMediaProcess::PlayRestore(CXML*, CXML*)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::PlayRestore");
    SignalPlayRestore.emit();
    return 0;
}

int CMediaProcess::VideoAdvancedSetting(CXML*, CXML*)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::VideoAdvancedSetting");
    SignalVideoSetting.emit();
    return 0;
}

int CMediaProcess::PlayStop(CXML*, CXML* output)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::PlayStop");
    SignalPlayStop.emit();
    WriteCode(output, 0);
    return 0;
}

int CMediaProcess::VideoPreviewStop(CXML*, CXML* output)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::VideoPreviewStop");
    SignalVideoPreviewStop.emit();
    WriteCode(output, 0);
    return 0;
}

int CMediaProcess::PlaySeek(CXML* input, CXML* output)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::PlaySeek");
    int code = kMediaNoInput;
    ZVS_XMPP::CXMLObj reader;
    std::string seek;
    if (EnterMedia(reader, input) == kMediaOk && reader.GetStringField(seek, "seek", true, true)) {
        SignalPlaySeek.emit(static_cast<uint32_t>(std::atol(seek.c_str())));
        code = 0;
    }
    WriteCode(output, code);
    return 0;
}

int CMediaProcess::SnapShoot(CXML* input, CXML* output)
{
    MEDIA_TRACE("AVDECK::CMediaProcess::SnapShoot");
    ZVS_XMPP::CXMLObj reader;
    std::string file;
    int code = EnterMedia(reader, input);
    if (code == kMediaOk && !reader.GetStringField(file, "file", true, true))
        code = kMediaFileOpen;
    if (code == kMediaOk)
        SignalSnapShoot.emit(file);
    WriteCode(output, code);
    return 0;
}

// ---- notification documents ------------------------------------------------------------------

void BuildPreviewStatus(CXML& document, int status)
{
    document.AddElem("media");
    document.AddChildElem("type", 2);
    if (status == 4)
        document.AddChildElem("first-capture", 2);
    else if (status == 2)
        document.AddChildElem("time-out", 2);
}

void BuildRecordStatus(CXML& document, const std::string& path, int firstCapture, int kind, int type)
{
    document.AddElem("media");
    if (!path.empty())
        document.AddChildElem("file", path.c_str());
    document.AddChildElem("type", type);
    if (firstCapture != 0)
        document.AddChildElem("first-capture", firstCapture);
    if (kind == 1)
        document.AddChildElem("time-start", type);
    else if (kind == 2)
        document.AddChildElem("time-out", type);
}

void BuildRecordComplete(CXML& document, const std::string& path, int timeMs, int type)
{
    document.AddElem("media");
    document.AddChildElem("file", path.c_str());
    document.AddChildElem("type", type);
    document.AddChildElem("time", timeMs);
}

void BuildPlayProgress(CXML& document, const std::string& path, int playedMs, int totalMs, int type)
{
    document.AddElem("media");
    document.AddChildElem("file", path.c_str());
    document.AddChildElem("type", type);
    document.AddChildElem("progress", playedMs);
    document.AddChildElem("total", totalMs);
}

void BuildPlayComplete(CXML& document, const std::string& path, int type)
{
    document.AddElem("media");
    document.AddChildElem("file", path.c_str());
    document.AddChildElem("type", type);
}

void BuildPlayStatus(CXML& document, const std::string& path, int status, int type)
{
    BuildPlayComplete(document, path, type);
    document.AddChildElem("error", status);
}

void BuildSnapshotResult(CXML& document, const std::string& path, int result)
{
    document.AddElem("media");
    document.AddChildElem("file", path.c_str());
    document.AddChildElem("error-code", result);
}

void SendMediaNotify(int notifyId, CXML& document)
{
    XSExpressNotify(kMediaComponentId, notifyId, &document, 0);
}

}  // namespace AVDECK
