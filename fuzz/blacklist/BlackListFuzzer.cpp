// Fuzz target of the black-list answers: the bytes are the body of one answer event (the input's
// length picks the change answer or the list answer and the result flag), handed to the friend
// manager as the bus would, with no user database open; the bytes also go through both record
// readers directly.
#include "client/core/KovBaseEvent.h"
#include "client/core/MsgHeader.h"
#include "client/logic/Friend/CFriendMgr.h"

#include <QtCore/QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "blacklist";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static CFriendMgr* manager = [] {
        CFriendMgr* m = CFriendMgr::GetInstance();
        // Two friends for the answers to mark and unmark.
        for (const char* user : {"bob", "amy"}) {
            CFriendSummary s;
            s.m_strUserID = QString::fromLatin1(user);
            s.SetPresence(7);
            m->UpdateFriend(s);
        }
        return m;
    }();

    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const qint32 id = size % 2 == 0 ? kMsgSetBlackList : kMsgGetBlackList;
    KovBaseEvent event(id, 1, body, (size / 2) % 2 == 0);
    QCoreApplication::sendEvent(manager, &event);

    eLum::RespSetBlackdata set;
    ObjectFromByteStream(body.constData(), body.size(), &set);
    eLum::RespGetBlackList get;
    ObjectFromByteStream(body.constData(), body.size(), &get);
    return 0;
}
