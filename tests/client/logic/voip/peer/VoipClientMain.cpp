// mirel_voip_client: one account of the local operator with the program's own login road and its
// VoIP service, in a process of its own, driven over its standard streams by the two-account call
// tests. The sound card is a pair of WAV files: CAPTURE is read as the microphone, the speaker is
// written to PLAYBACK.
//
//   mirel_voip_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD CAPTURE.wav PLAYBACK.wav
//
//   in:  "call USER", "accept ID", "close ID", "mute ID 0|1" (speaker), "micmute ID 0|1",
//        "started", "registered", "quit"
//   out: "login OK|FAILED text", "started 0|1" (whether the login has started the VoIP service),
//        "call ID" (-1 refused), "ret N", "registered 0|1", and for each VoIP event from the bus
//        "event TYPE SESSION REMOTE ERROR", and for each call notice the chat service brings (a call
//        that came while this account was away) "notice FROM".
#include "client/core/ClientConfig.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/core/log/LogOneImpl.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "client/logic/voip/RcsVoIP.h"
#include "client/logic/voip/RcsVoIPNego.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "client/logic/voip/applogic_voip.h"
#include "platform/compframe/XSFrame.h"
#include "tests/common/PeerClientSetup.h"
#include "xml/CXML.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class VoipClientServices : public DefaultLoginServices
{
public:
    bool ShutDownHost() override { return true; }
};

// Prints the VoIP events as the bus delivers them.
class BusWatch : public QObject
{
protected:
    void customEvent(QEvent* event) override
    {
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (!base || base->GetMsgId() != Rcs::ApplogicVoIP::kVoipEventMsgId)
            return;
        CXML doc(base->GetBody().constData());
        std::string session, remote, error;
        doc.GetDataByPath("/rcs-voip/event/session-id", session);
        doc.GetDataByPath("/rcs-voip/event/remote-id", remote);
        doc.GetDataByPath("/rcs-voip/event/error-code", error);
        doc.FindByPath("/rcs-voip/event");
        Say(QStringLiteral("event %1 %2 %3 %4")
                .arg(QString::fromStdString(doc.GetAttrib("type")), QString::fromStdString(session),
                     QString::fromStdString(remote), QString::fromStdString(error.empty() ? "0" : error)));
    }
};

// The chat service's call notices (4098), which the VoIP client itself does not follow.
int NoticeProc(const char*, int, CXML* document)
{
    std::string from;
    if (document)
        document->GetDataByPath("/voip/from", from);
    Say(QStringLiteral("notice %1").arg(QString::fromStdString(from)));
    return 0;
}

void Run(const QStringList& words)
{
    const QString command = words.value(0);
    const QByteArray arg = words.value(1).toUtf8();
    const int id = words.value(1).toInt();
    const int flag = words.value(2).toInt();
    if (command == QLatin1String("call")) {
        Say(QStringLiteral("call %1").arg(rcsVoIPCallNew(arg.constData())));
    } else if (command == QLatin1String("accept")) {
        Say(QStringLiteral("ret %1").arg(rcsVoIPAcceptCall(id)));
    } else if (command == QLatin1String("close")) {
        rcsVoIPCloseCall(id);
        Say(QStringLiteral("ret 0"));
    } else if (command == QLatin1String("mute")) {
        rcsVoipSetSpeakerMute(id, flag);
        Say(QStringLiteral("ret 0"));
    } else if (command == QLatin1String("micmute")) {
        rcsVoipSetMicMute(id, flag);
        Say(QStringLiteral("ret 0"));
    } else if (command == QLatin1String("started")) {
        Say(QStringLiteral("started %1").arg(rcsIsVoIPServiceStarted() ? 1 : 0));
    } else if (command == QLatin1String("registered")) {
        Say(QStringLiteral("registered %1").arg(RcsVoIP::TheVoipClient().IsRegistered() ? 1 : 0));
    } else if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else {
        Say(QStringLiteral("unknown ") + command);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(
            stderr, "usage: mirel_voip_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD CAPTURE PLAYBACK\n");
        return 2;
    }
    // The audio device of the media component: the two files.
    const std::string audio = std::string("file:") + argv[6] + "," + argv[7];
    ::setenv("MIREL_AUDIO_DEVICE", audio.c_str(), 1);
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test/pc"))
        return 1;
    // SIP addresses in the operator's domain.
    WriteConfigString(QStringLiteral("Domain"), QStringLiteral("SipDomain"), QStringLiteral("mirel.test"));

    QCoreApplication app(argc, argv);
    // The VoIP log, in the client's folder.
    static LogOne* voipLog = new LogOneImpl((root + "/voip.log").toLocal8Bit().constData());
    voipLog->SetLevel(3);
    rcsSetVoIPLog(&voipLog);
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    // The components as the program loads them, from the libraries beside this program.
    if (XSInitializeFrame() != 0)
        return 1;
    std::vector<std::string> loaded;
    for (const char* file : {"chatlink.dll", "callsig.dll", "mediaport.dll", "regport.dll", "callport.dll"}) {
        char identifier[XS_IDENTIFIER_SIZE] = {0};
        if (XSCMLoad(file, 0, identifier) != 0) {
            std::fprintf(stderr, "mirel_voip_client: %s did not load\n", file);
            return 1;
        }
        loaded.emplace_back(identifier);
    }

    XSSubNotify(RcsVoIP::kChatVoipId, 4098, &NoticeProc);
    BusWatch watch;
    KovEventMgr::GetInstance()->Attach(&watch);
    VoipClientServices services;
    LoginManager manager(&services);
    QObject::connect(&manager, &LoginManager::SigLoginResult, [](E_Login_Result result, const QString& text) {
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
    });
    const qint32 show = 7;
    manager.Login(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), &show);

    const mireltest::CommandReader commands(
        [](const QString& line) { Run(line.split(QLatin1Char(' '), Qt::SkipEmptyParts)); });
    const int code = app.exec();
    // The login teardown stops the VoIP service before the components go.
    manager.ShutDown();
    manager.StopClients();
    XSUnsubNotify(RcsVoIP::kChatVoipId, 4098, &NoticeProc);
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        XSCMUnload(it->c_str(), 1);
    XSUninitializeFrame();
    return code;
}
