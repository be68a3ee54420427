// The client process of the message manager's kill test: signs in to the operator's XMPP server
// with the real message logic and chatlink, then
//   hang ID BODY  sends one message and stops for good inside the hand-over to chatlink, after
//                 the message was stored: it prints "STORED ID" there and waits to be killed;
//   run           lets the send queue send what the tables hold, prints "IDLE" once the queue
//                 holds nothing more and ends with 0.
// Arguments: FOLDER PORT USER TOKEN MODE [ID BODY]. Exit code 2 when the login fails.
#include "client/api/MessageData.h"
#include "client/api/XmppApi.h"
#include "platform/compframe/XSFrame.h"
#include "tests/client/logic/Message/peer/MessageSession.h"

#include <QtCore/QTimer>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

XSHostOps g_hangingOps;
QString g_hangId;

int HangingExecute(const char* component, int id, CXML* input, CXML* output)
{
    if (id == 312 && std::strcmp(component, XMPP_MESSAGE_ID) == 0) {
        std::printf("STORED %s\n", g_hangId.toUtf8().constData());
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return XSRealHostOps()->executeCommand(component, id, input, output);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6)
        return 3;
    const QString mode = args.at(5);
    msgpeer::Session session;
    if (!session.Open(args.at(1), args.at(3), args.at(4), args.at(2).toInt()))
        return 2;
    if (session.Login() != 0)
        return 2;
    // A login result within 20 s, or the run fails.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    deadline.start(20000);
    QTimer poll;
    bool handed = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (session.logins == 0)
            return;
        if (mode == QLatin1String("hang") && !handed) {
            handed = true;
            g_hangingOps = *XSRealHostOps();
            g_hangingOps.executeCommand = &HangingExecute;
            XSSetHostOps(&g_hangingOps);
            g_hangId = args.value(6);
            MessageSendMsgRequest request;
            request.m_strFrom = args.at(3);
            request.m_strTo = QStringLiteral("20002");
            request.m_strType = QStringLiteral("chat");
            request.m_strBody = args.value(7);
            request.m_strMsgId = g_hangId;
            session.Manager()->SendOneToOneMessage(request);
            return;
        }
        if (mode == QLatin1String("run") && !session.Manager()->GetMessageQueue()->HoldsAny()) {
            std::printf("IDLE\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    });
    poll.start(20);
    const int code = app.exec();
    session.Close();
    return code;
}
