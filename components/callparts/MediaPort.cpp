// mediaport, the call media component, over the voice engine: configuration (1), capabilities (2
// audio: PCMU, PCMA and RFC 2833 events; 3 video: none), devices and codec or a session's mute (4),
// speaker and microphone volumes (15 to 18), file playback on the output device (40, 41), the
// media sessions of callport (100 to 104) and the network quality of each running session (4169).
// The audio devices are those the audio layer's setting names (a sound card, none, or WAV files).
#include "components/callparts/CallPartBase.h"
#include "components/callparts/MediaPortCommands.h"
#include "components/callparts/MediaService.h"

#include "xml/CXML.h"

#include <cstdlib>
#include <sstream>

namespace {

using callparts::MediaService;

std::vector<int> NumberList(const std::string& text)
{
    std::vector<int> numbers;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            numbers.push_back(std::atoi(item.c_str()));
    return numbers;
}

class CMediaPort : public callparts::CallPartObject
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    CMediaPort() : CallPartObject("media") {}

    int Start() override
    {
        if (!m_media.Start())
            return -1;
        m_media.SetQualityListener([](int session, int netErr, int level) {
            CXML doc;
            doc.AddElem("media");
            doc.AddChildElem("session-id", session);
            doc.AddChildElem("net-err", netErr);
            doc.AddChildElem("net-level", level);
            Notify(callparts::kMediaPortGuid, callparts::kMediaNtfNetQuality, doc);
        });
        return 0;
    }
    void Stop() override { m_media.Stop(); }

    int OnConfig(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        std::string address, codecs, use2833 = "1";
        in->ResetMainPos();
        if (in->FindElem("trans-local")) {
            in->IntoElem();
            address = Child(in, "addr");
            in->OutOfElem();
        }
        in->ResetMainPos();
        if (in->FindElem("sdp")) {
            in->IntoElem();
            codecs = Child(in, "audio-codec");
            in->ResetMainPos();
            if (in->FindElem("rfc2833")) {
                in->IntoElem();
                use2833 = Child(in, "use-2833");
                in->OutOfElem();
            }
            in->OutOfElem();
        }
        m_media.Configure(address, NumberList(codecs), use2833 != "0");
        return Answer(out, ZVS_RET_OK);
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
                for (int pt : MediaService::SupportedPayloadTypes()) {
                    out->AddChildElem("codec", pt == callparts::kTelephoneEventPt ? "telephone-event"
                                                                                  : callparts::CodecName(pt));
                    out->AddChildAttrib("pt", pt);
                }
                out->OutOfElem();
            }
            out->OutOfElem();
        }
        return ZVS_RET_OK;
    }
    int OnAudioCaps(CXML*, CXML* out) { return Capabilities(out, true); }
    int OnVideoCaps(CXML*, CXML* out) { return Capabilities(out, false); }

    // Devices and codec, or with a session id the mute switches of the call.
    int OnAudioSettings(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        in->ResetMainPos();
        if (HasChild(in, "session-id")) {
            in->ResetMainPos();
            if (in->FindElem("codec")) {
                in->IntoElem();
                in->ResetMainPos();
                if (in->FindElem("option")) {
                    in->IntoElem();
                    const std::string speaker = Child(in, "dvo"), microphone = Child(in, "dvi");
                    if (!speaker.empty())
                        m_media.SetMute(true, speaker == "1");
                    if (!microphone.empty())
                        m_media.SetMute(false, microphone == "1");
                    in->OutOfElem();
                }
                in->OutOfElem();
            }
            return Answer(out, ZVS_RET_OK);
        }
        int port = 0, pt = -1;
        in->ResetMainPos();
        if (in->FindElem("device")) {
            in->IntoElem();
            const std::string rate = Child(in, "clockrate"), channels = Child(in, "channel"),
                              bits = Child(in, "bit");
            in->OutOfElem();
            // The engine runs 8 kHz mono 16-bit sound only.
            if ((!rate.empty() && rate != "8000") || (!channels.empty() && channels != "1") ||
                (!bits.empty() && bits != "16"))
                return Refuse(out, "unsupported sound format");
        }
        in->ResetMainPos();
        if (in->FindElem("codec")) {
            in->IntoElem();
            const std::string text = Child(in, "pt");
            if (!text.empty())
                pt = std::atoi(text.c_str());
            in->OutOfElem();
        }
        in->ResetMainPos();
        if (in->FindElem("trans")) {
            in->IntoElem();
            port = std::atoi(Child(in, "local-port").c_str());
            in->OutOfElem();
        }
        m_media.SetTransport(port, pt);
        return Answer(out, ZVS_RET_OK);
    }

    int QueryVolume(CXML* out, bool speaker)
    {
        Answer(out, ZVS_RET_OK);
        if (out)
            out->AddChildElem("volume", m_media.Volume(speaker));
        return ZVS_RET_OK;
    }
    int SetVolume(CXML* in, CXML* out, bool speaker)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        const std::string text = Child(in, "volume");
        if (text.empty() || !m_media.SetVolume(speaker, std::atoi(text.c_str())))
            return Answer(out, ZVS_RET_BAD_INPUT);
        return Answer(out, ZVS_RET_OK);
    }
    int OnSpeakerVolume(CXML*, CXML* out) { return QueryVolume(out, true); }
    int OnSetSpeakerVolume(CXML* in, CXML* out) { return SetVolume(in, out, true); }
    int OnMicrophoneVolume(CXML*, CXML* out) { return QueryVolume(out, false); }
    int OnSetMicrophoneVolume(CXML* in, CXML* out) { return SetVolume(in, out, false); }

    int OnPlayFile(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        const std::string file = Child(in, "filename"), loops = Child(in, "loops");
        if (file.empty())
            return Answer(out, ZVS_RET_BAD_INPUT);
        std::string reason;
        const int handle = m_media.PlayFile(file, loops.empty() ? 1 : std::atoi(loops.c_str()), &reason);
        if (handle < 0)
            return Refuse(out, reason);
        Answer(out, ZVS_RET_OK);
        if (out)
            out->AddChildElem("handle", handle);
        return ZVS_RET_OK;
    }
    int OnEndPlayFile(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        const std::string handle = Child(in, "handle");
        return Answer(out, !handle.empty() && m_media.StopFile(std::atoi(handle.c_str()))
                               ? ZVS_RET_OK
                               : ZVS_RET_BAD_INPUT);
    }

    int OnOffer(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        std::string sdp, reason;
        const int session = m_media.Offer(sdp, &reason);
        return session < 0 ? Refuse(out, reason) : Session(out, session, sdp);
    }
    int OnAnswerOffer(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        std::string sdp, reason;
        const int session = m_media.AnswerOffer(Child(in, "sdp"), sdp, &reason);
        return session < 0 ? Refuse(out, reason) : Session(out, session, sdp);
    }
    int OnTakeAnswer(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        std::string reason;
        if (!m_media.TakeAnswer(std::atoi(Child(in, "session-id").c_str()), Child(in, "sdp"), &reason))
            return Refuse(out, reason);
        return Answer(out, ZVS_RET_OK);
    }
    int OnStart(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        if (!m_media.StartMedia(std::atoi(Child(in, "session-id").c_str())))
            return Refuse(out, "no media session to start");
        return Answer(out, ZVS_RET_OK);
    }
    int OnClose(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        m_media.Close(std::atoi(Child(in, "session-id").c_str()));
        return Answer(out, ZVS_RET_OK);
    }

private:
    int Refuse(CXML* out, const std::string& reason)
    {
        Answer(out, ZVS_RET_BAD_INPUT);
        if (out)
            out->AddChildElem("reason", reason.c_str());
        return ZVS_RET_BAD_INPUT;
    }
    int Session(CXML* out, int session, const std::string& sdp)
    {
        Answer(out, ZVS_RET_OK);
        if (out) {
            out->AddChildElem("session-id", session);
            out->AddChildElem("sdp", sdp.c_str());
        }
        return ZVS_RET_OK;
    }

    MediaService m_media;
};

const ZVSCommandEntry CMediaPort::s_commands[] = {
    ZVS_COMMAND(1, CMediaPort::OnConfig),
    ZVS_COMMAND(2, CMediaPort::OnAudioCaps),
    ZVS_COMMAND(3, CMediaPort::OnVideoCaps),
    ZVS_COMMAND(4, CMediaPort::OnAudioSettings),
    ZVS_COMMAND(15, CMediaPort::OnSpeakerVolume),
    ZVS_COMMAND(16, CMediaPort::OnSetSpeakerVolume),
    ZVS_COMMAND(17, CMediaPort::OnMicrophoneVolume),
    ZVS_COMMAND(18, CMediaPort::OnSetMicrophoneVolume),
    ZVS_COMMAND(40, CMediaPort::OnPlayFile),
    ZVS_COMMAND(41, CMediaPort::OnEndPlayFile),
    ZVS_COMMAND(callparts::kMediaCmdOffer, CMediaPort::OnOffer),
    ZVS_COMMAND(callparts::kMediaCmdAnswerOffer, CMediaPort::OnAnswerOffer),
    ZVS_COMMAND(callparts::kMediaCmdTakeAnswer, CMediaPort::OnTakeAnswer),
    ZVS_COMMAND(callparts::kMediaCmdStart, CMediaPort::OnStart),
    ZVS_COMMAND(callparts::kMediaCmdClose, CMediaPort::OnClose),
    ZVS_END_COMMANDS};
const ZVSNotifyEntry CMediaPort::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CMediaPort, CZVSObject)

CMediaPort g_mediaport;
const ZvsServiceInfo kInfo = {callparts::kMediaPortGuid, 2012, 9, 16, "mediaport: call media", 40, 64, 256};

}  // namespace

CALLPART_ENTRY_POINTS(MEDIAPORT, kInfo, g_mediaport)
