/*
 * Translates plain function calls into numbered commands for the media component: an input
 * document is built where the command needs one, run through XSExecuteCommand, and the outcome is
 * turned into a return code. The functions differ in how they judge that outcome: some look only
 * at the answer's "ret", the start commands look at the host's result first and then at "ret", and
 * the rest use the host's result alone. Nothing is remembered between calls, so the caller has to
 * track what is playing, recording or previewing.
 */
#include "client/api/MediaApi.h"

#include "client/api/DocumentText.h"
#include "client/api/MessageData.h"
#include "client/api/XmppApi.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <string>

using mirelapi::FromDocument;
using mirelapi::ToDocument;

namespace {

// These numbers go to the component as they are, so they cannot be renumbered on this side alone.
enum MediaCommand {
    kCmdAudioCaps = 1,
    kCmdVideoCaps = 2,
    kCmdVideoSetting = 3,
    kCmdVideoPreviewStart = 6,
    kCmdVideoPreviewStop = 7,
    kCmdAudioPreviewStart = 8,
    kCmdAudioPreviewStop = 9,
    kCmdRecordStart = 11,
    kCmdRecordStop = 12,
    kCmdPlayStart = 16,
    kCmdPlayPause = 17,
    kCmdPlayRestore = 18,
    kCmdPlayStop = 19,
    kCmdSnapShoot = 26,
};

// Either document may be null: commands without parameters pass no input, and pause, restore and
// stop pass no output either.
int RunMedia(int command, CXML* input, CXML* output)
{
    return XSExecuteCommand(MEDIA_AVDECK_ID, command, input, output);
}

// A "media" document being built: the root, and its children added in order.
struct MediaDocument
{
    CXML document;
    // The position starts inside the root, so that every later Add lands as a child of "media".
    MediaDocument()
    {
        document.AddElem("media");
        document.IntoElem();
    }
    void Add(const char* name, int value) { document.AddElem(name, value); }
    void Add(const char* name, const char* value) { document.AddElem(name, value); }
    void AddPath(const QString& path) { document.AddElem("file", ToDocument(path).c_str()); }
    // A container whose children follow until Close.
    void Open(const char* name)
    {
        // Entering the new element makes the following Add calls its children. Each Open needs its
        // own Close, or Done would step out of the wrong level.
        document.AddElem(name);
        document.IntoElem();
    }
    void Close() { document.OutOfElem(); }
    // Rewinds the document so that it is read from its start. The pointer refers to a member, so
    // the MediaDocument must outlive the command; the callers keep it as a local until the call
    // has returned.
    CXML* Done()
    {
        document.OutOfElem();
        document.ResetPos();
        return &document;
    }
};

// From the answer's start: root "media" with a "ret" of exactly "0".
bool AnsweredZero(CXML& answer)
{
    answer.ResetPos();
    if (!answer.FindElem("media"))
        return false;
    // The position stays inside "media" afterwards; ReadCaps relies on that to look for
    // "device-list" without entering the root again.
    answer.IntoElem();
    // The text is compared, not converted, so an empty "ret" or one of "00" counts as a failure.
    return answer.FindElem("ret") && answer.GetData() == "0";
}

// The host's result is not looked at: an output left empty has no "media" root, so a command that
// wrote no answer also gives -1.
int RunWithRetCheck(int command, CXML* input)
{
    CXML output;
    RunMedia(command, input, &output);
    return AnsweredZero(output) ? 0 : -1;
}

// Recording and playing: the host's result, or else the refusal the media component wrote into
// "ret" (a file it cannot create, a player it has not): a start it refused must not look started.
int RunStartCommand(int command, CXML* input)
{
    CXML output;
    const int result = RunMedia(command, input, &output);
    if (result != 0)
        return result;
    output.ResetPos();
    // An answer without "media" or "ret" carries no refusal, so the host's success stands.
    if (!output.FindElem("media"))
        return 0;
    output.IntoElem();
    if (!output.FindElem("ret"))
        return 0;
    const std::string ret = output.GetData();
    const int code = MessageDataLeadingInt(ret);
    // A refusal keeps its number: a leading 5 is returned as 5. Text that yields 0 without being
    // exactly "0" becomes -1, so a refusal cannot come back as success.
    return ret == "0" ? 0 : (code != 0 ? code : -1);
}

// One device part ("input" or "output"): its count attribute and a name per "device" child.
void ReadDevices(CXML& answer, int* count, QStringList* names)
{
    // The count is taken from the attribute and not from the children found, so it need not equal
    // the number of names appended.
    if (count)
        *count = MessageDataLeadingInt(answer.GetAttrib("count"));
    answer.IntoElem();
    while (answer.FindElem("device")) {
        if (names)
            names->append(FromDocument(answer.GetAttrib("name")));
    }
    // Leaving the part puts the position back among its siblings, so that ReadCaps can look for
    // "output" after "input".
    answer.OutOfElem();
}

// The device-list answer of commands 1 and 2; the output part only when `outputCount` is given.
int ReadCaps(int command, int* inputCount, QStringList* inputNames, int* outputCount,
             QStringList* outputNames)
{
    // Reset before the command runs, so that an early return leaves -1 and not the caller's old
    // value.
    if (inputCount)
        *inputCount = -1;
    if (outputCount)
        *outputCount = -1;
    CXML answer;
    RunMedia(command, nullptr, &answer);
    if (!AnsweredZero(answer) || !answer.FindElem("device-list"))
        return -1;
    answer.IntoElem();
    if (answer.FindElem("input"))
        ReadDevices(answer, inputCount, inputNames);
    if (command == kCmdAudioCaps && answer.FindElem("output"))
        ReadDevices(answer, outputCount, outputNames);
    return 0;
}

}  // namespace

extern "C" {

int AudioCapsGet(int* inputCount, int* outputCount, QStringList* inputNames, QStringList* outputNames)
{
    return ReadCaps(kCmdAudioCaps, inputCount, inputNames, outputCount, outputNames);
}

int VideoCapsGet(int* count, QStringList* names)
{
    return ReadCaps(kCmdVideoCaps, count, names, nullptr, nullptr);
}

int VideoSystemSetting()
{
    return RunWithRetCheck(kCmdVideoSetting, nullptr);
}

int VideoPreviewStart(int hwnd, int offsetX, int offsetY, int, int)
{
    MediaDocument input;
    input.Add("hwnd", hwnd);
    input.Add("offset-x", offsetX);
    input.Add("offset-y", offsetY);
    input.Add("width", 320);
    input.Add("height", 240);
    return RunWithRetCheck(kCmdVideoPreviewStart, input.Done());
}

int VideoPreviewStop()
{
    CXML output;
    // A failure of the host is flattened to -1, while MediaRecordStop hands on the number itself.
    return RunMedia(kCmdVideoPreviewStop, nullptr, &output) == 0 ? 0 : -1;
}

int AudioPreviewStart()
{
    return RunWithRetCheck(kCmdAudioPreviewStart, nullptr);
}

int AudioPreviewStop()
{
    return RunWithRetCheck(kCmdAudioPreviewStop, nullptr);
}

int AudioRecordStart(const QString& path)
{
    MediaDocument input;
    input.Open("audio");
    input.Add("codec", "amr");
    input.Add("sample-rate", 8000);
    // Closed before the path is added, so that "file" becomes a child of "media" and not of
    // "audio".
    input.Close();
    input.AddPath(path);
    return RunStartCommand(kCmdRecordStart, input.Done());
}

int VideoRecordStart(int hwnd, int offsetX, int offsetY, int, int, int, const QString& path)
{
    MediaDocument input;
    input.Open("audio");
    input.Add("device-id", 0);
    input.Add("codec", "aac");
    input.Add("sample-rate", 8000);
    input.Close();
    input.Open("video");
    input.Add("device-id", 0);
    input.Add("codec", "h264");
    input.Add("max-frame-rate", 10);
    input.Add("bit-rate", 20480);
    input.Add("hwnd", hwnd);
    input.Add("offset-x", offsetX);
    input.Add("offset-y", offsetY);
    input.Add("width", 320);
    input.Add("height", 240);
    input.Close();
    input.AddPath(path);
    return RunStartCommand(kCmdRecordStart, input.Done());
}

int MediaRecordStop()
{
    CXML output;
    return RunMedia(kCmdRecordStop, nullptr, &output);
}

int MediaPlayStart(const QString& path, int hwnd, int offsetX, int offsetY, int width, int height)
{
    MediaDocument input;
    input.AddPath(path);
    // With a window no volume is sent; without one the offsets and the size are ignored.
    if (hwnd > 0) {
        input.Open("video");
        input.Add("hwnd", hwnd);
        input.Add("offset-x", offsetX);
        input.Add("offset-y", offsetY);
        input.Add("width", width);
        input.Add("height", height);
        input.Close();
    } else {
        input.Add("volume", 100);
    }
    return RunStartCommand(kCmdPlayStart, input.Done());
}

int MediaPlayPause()
{
    // No answer is requested, so a refusal is noticed only if the host's result reports it.
    return RunMedia(kCmdPlayPause, nullptr, nullptr);
}

int MediaPlayRestore()
{
    return RunMedia(kCmdPlayRestore, nullptr, nullptr);
}

int MediaPlayStop()
{
    return RunMedia(kCmdPlayStop, nullptr, nullptr);
}

int VideoSnapShootStart(const QString& path)
{
    MediaDocument input;
    input.AddPath(path);
    CXML output;
    // The answer is received but not read.
    return RunMedia(kCmdSnapShoot, input.Done(), &output);
}

}  // extern "C"
