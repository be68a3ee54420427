// Stand-in of mediaport, the call media component: configuration (1) and device settings (4) are
// taken; the audio capabilities (2) list PCMU (payload type 0), the video capabilities (3) none;
// speaker and microphone volumes (15 to 18) are kept; file playback (40, 41) hands out handles.
#include "components/callparts/CallPartBase.h"

#include "xml/CXML.h"

#include <cstdlib>
#include <set>

namespace {

class CMediaPort : public callparts::CallPartObject
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    CMediaPort() : CallPartObject("media") {}

    int OnTaken(CXML* in, CXML* out)
    {
        int rc = 0;
        return Enter(in, out, &rc) ? Answer(out, ZVS_RET_OK) : rc;
    }

    // Capabilities come with an empty document: only a present output is needed.
    int Capabilities(CXML* out, bool audio)
    {
        Answer(out, ZVS_RET_OK);
        if (out) {
            out->AddChildElem("codec");
            out->IntoElem();
            out->AddChildElem("codec-list");
            if (audio) {
                out->IntoElem();
                out->AddChildElem("codec", "PCMU");
                out->AddChildAttrib("pt", 0);
                out->OutOfElem();
            }
            out->OutOfElem();
        }
        return ZVS_RET_OK;
    }
    int OnAudioCaps(CXML*, CXML* out) { return Capabilities(out, true); }
    int OnVideoCaps(CXML*, CXML* out) { return Capabilities(out, false); }

    int QueryVolume(CXML* out, int* volume)
    {
        Answer(out, ZVS_RET_OK);
        std::lock_guard<std::mutex> guard(m_lock);
        if (out)
            out->AddChildElem("volume", *volume);
        return ZVS_RET_OK;
    }
    int SetVolume(CXML* in, CXML* out, int* volume)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        const std::string text = Child(in, "volume");
        const int value = std::atoi(text.c_str());
        if (text.empty() || value < 0 || value > 100)
            return Answer(out, ZVS_RET_BAD_INPUT);
        std::lock_guard<std::mutex> guard(m_lock);
        *volume = value;
        return Answer(out, ZVS_RET_OK);
    }
    int OnSpeakerVolume(CXML*, CXML* out) { return QueryVolume(out, &m_speaker); }
    int OnSetSpeakerVolume(CXML* in, CXML* out) { return SetVolume(in, out, &m_speaker); }
    int OnMicrophoneVolume(CXML*, CXML* out) { return QueryVolume(out, &m_microphone); }
    int OnSetMicrophoneVolume(CXML* in, CXML* out) { return SetVolume(in, out, &m_microphone); }

    int OnPlayFile(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        if (Child(in, "filename").empty())
            return Answer(out, ZVS_RET_BAD_INPUT);
        const std::string handle = NextId();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_playing.insert(handle);
        }
        Answer(out, ZVS_RET_OK);
        if (out)
            out->AddChildElem("handle", handle.c_str());
        return ZVS_RET_OK;
    }
    int OnEndPlayFile(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        std::lock_guard<std::mutex> guard(m_lock);
        return Answer(out, m_playing.erase(Child(in, "handle")) ? ZVS_RET_OK : ZVS_RET_BAD_INPUT);
    }

private:
    int m_speaker = 50;
    int m_microphone = 50;
    std::set<std::string> m_playing;
};

const ZVSCommandEntry CMediaPort::s_commands[] = {ZVS_COMMAND(1, CMediaPort::OnTaken),
                                                  ZVS_COMMAND(2, CMediaPort::OnAudioCaps),
                                                  ZVS_COMMAND(3, CMediaPort::OnVideoCaps),
                                                  ZVS_COMMAND(4, CMediaPort::OnTaken),
                                                  ZVS_COMMAND(15, CMediaPort::OnSpeakerVolume),
                                                  ZVS_COMMAND(16, CMediaPort::OnSetSpeakerVolume),
                                                  ZVS_COMMAND(17, CMediaPort::OnMicrophoneVolume),
                                                  ZVS_COMMAND(18, CMediaPort::OnSetMicrophoneVolume),
                                                  ZVS_COMMAND(40, CMediaPort::OnPlayFile),
                                                  ZVS_COMMAND(41, CMediaPort::OnEndPlayFile),
                                                  ZVS_END_COMMANDS};
const ZVSNotifyEntry CMediaPort::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CMediaPort, CZVSObject)

CMediaPort g_mediaport;
const ZvsServiceInfo kInfo = {"{694B2B2C-CDA5-e8e7-B621-3F484676B1E4}", 2012, 9,  16,
                              "mediaport stand-in: call media",         40,   64, 256};

}  // namespace

CALLPART_ENTRY_POINTS(MEDIAPORT, kInfo, g_mediaport)
