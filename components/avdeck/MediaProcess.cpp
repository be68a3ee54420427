#include "components/avdeck/MediaProcess.h"

#include "components/ZvsContract.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <string>

namespace AVDECK {

namespace {
const char kAvdeckId[] = "{63A0A594-2554-5ac0-22EA-1B6945B7139C}";
constexpr int kCannotCreate = 1003;
constexpr int kNoSnapshotPath = 1502;
constexpr int kNotifySnapshot = 4111;
}  // namespace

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

int CMediaProcess::Answer(CXML* output, int code)
{
    ZVS_XMPP::CXMLObj writer;
    if (writer.SetOutputXml(output))
        writer.WriteCodeElement("media", code, "ret");
    return 0;
}

int CMediaProcess::EmptyCaps(CXML* output)
{
    if (!output)
        return 0;
    output->AddElem("media");
    output->AddChildElem("ret", 0);
    output->AddChildElem("device-list");
    output->IntoElem();  // into device-list
    output->AddChildElem("input");
    output->AddChildAttrib("count", 0);
    output->AddChildElem("output");
    output->AddChildAttrib("count", 0);
    output->OutOfElem();
    return 0;
}

int CMediaProcess::ReadDocument(CXML* input, const char* required, const char* group,
                                const char* groupRequired)
{
    ZVS_XMPP::CXMLObj reader;
    CXML* document = nullptr;
    if (!reader.AttachInput(input, &document))
        return ZVS_RET_NO_INPUT;
    document->ResetPos();
    if (!reader.FindField("media", true))
        return ZVS_RET_BAD_INPUT;
    document->IntoElem();
    std::string text;
    if (group && reader.FindField(group, true)) {
        document->IntoElem();
        const bool held = reader.GetStringField(text, groupRequired, true, true);
        document->OutOfElem();
        if (!held)
            return ZVS_RET_BAD_INPUT;
    }
    if (required && !reader.GetStringField(text, required, true, true))
        return ZVS_RET_BAD_INPUT;
    return ZVS_RET_OK;
}

int CMediaProcess::QueryAudioCaps(CXML*, CXML* output)
{
    return EmptyCaps(output);
}

int CMediaProcess::QueryVideoCaps(CXML*, CXML* output)
{
    return EmptyCaps(output);
}

int CMediaProcess::Record(CXML* input, CXML* output)
{
    const int read = ReadDocument(input, "file", nullptr, nullptr);
    return Answer(output, read != 0 ? read : kCannotCreate);
}

int CMediaProcess::Play(CXML* input, CXML* output)
{
    const int read = ReadDocument(input, "file", "video", "hwnd");
    return Answer(output, read != 0 ? read : kCannotCreate);
}

int CMediaProcess::VideoPreview(CXML* input, CXML* output)
{
    const int read = ReadDocument(input, "hwnd", nullptr, nullptr);
    return Answer(output, read != 0 ? read : kCannotCreate);
}

int CMediaProcess::RecordStop(CXML*, CXML*)
{
    return 0;
}

int CMediaProcess::PlayPause(CXML*, CXML*)
{
    return 0;
}

int CMediaProcess::PlayRestore(CXML*, CXML*)
{
    return 0;
}

int CMediaProcess::VideoAdvancedSetting(CXML*, CXML*)
{
    return 0;
}

int CMediaProcess::PlayStop(CXML*, CXML* output)
{
    return Answer(output, 0);
}

int CMediaProcess::VideoPreviewStop(CXML*, CXML* output)
{
    return Answer(output, 0);
}

int CMediaProcess::PlaySeek(CXML* input, CXML* output)
{
    int code = ZVS_RET_NO_INPUT;
    ZVS_XMPP::CXMLObj reader;
    CXML* document = nullptr;
    if (reader.AttachInput(input, &document)) {
        document->ResetPos();
        std::string seek;
        if (reader.FindField("media", true)) {
            document->IntoElem();
            if (reader.GetStringField(seek, "seek", true, true))
                code = 0;  // nothing is playing: there is nothing to move
        }
    }
    return Answer(output, code);
}

int CMediaProcess::SnapShoot(CXML* input, CXML* output)
{
    ZVS_XMPP::CXMLObj reader;
    CXML* document = nullptr;
    int code = ZVS_RET_OK;
    std::string file;
    if (!reader.AttachInput(input, &document)) {
        code = ZVS_RET_NO_INPUT;
    } else {
        document->ResetPos();
        if (!reader.FindField("media", true)) {
            code = ZVS_RET_BAD_INPUT;
        } else {
            document->IntoElem();
            if (!reader.GetStringField(file, "file", true, true))
                code = kNoSnapshotPath;
        }
    }
    Answer(output, code);
    if (code == ZVS_RET_OK) {
        // Accepted, but there is no camera to take it from.
        CXML result;
        result.AddElem("media");
        result.AddChildElem("file", file.c_str());
        result.AddChildElem("error-code", kCannotCreate);
        XSExpressNotify(kAvdeckId, kNotifySnapshot, &result, 0);
    }
    return 0;
}

}  // namespace AVDECK
