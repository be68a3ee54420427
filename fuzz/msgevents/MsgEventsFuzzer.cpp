// Fuzz target of what the message manager, its send queue and the chat file transfer manager
// read from outside, and the key the message callbacks give it: the first byte
// picks the event id, the rest is the event's body as the bus would deliver it (a document from
// chatlink, or a data stream from the transfers). The manager runs without a user database, so
// every store refuses; nothing may crash or hang.
#include "client/api/MessageCallback.h"
#include "client/core/KovBaseEvent.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Message/MessageManagerServices.h"
#include "client/logic/Message/MessageQueue.h"
#include "xml/CXML.h"

#include <QtCore/QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

const int kIds[] = {0x4003, 0x4006, 0x4007, 0x4008, 0x5015, 0x5016, 0x7007, 0x7008, 0x9020, 0x9021,
                    0xB009, 0xB018, 0xB019, 0x2018, 0x400D, 0x400F, 0x4010, 0x4012, 0x4013, 0x4014};

class Services : public MessageManagerServices
{
public:
    int MyStatus() const override { return status; }
    bool IsFriend(const QString& userId) const override { return userId.endsWith(QLatin1Char('2')); }
    bool IsGroupExist(const QString&) const override { return true; }
    int GroupMsgPolicy(const QString& groupId) const override { return groupId.size() % 7; }
    QString MyHomeLocation() const override { return QStringLiteral("0"); }
    bool IsMyNumRNSection() const override { return false; }
    int FriendHomeLocation(const QString& userId) const override { return userId.size() % 3; }
    // No transfer starts: each is refused, so the message keeps its copy.
    int UploadMessageFile(const QString&, int, CMessage*, const QString&, int) override { return -1; }
    int DownloadFile(qint32, const QString&, const QString&, const TransferContext&, const QString&,
                     qint32) override
    {
        return -1;
    }
    void RequestFriendInfo(const QString&) override {}
    int status = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "msgevents";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Services services;
    static CMessageMgr* manager = [] {
        MessageManagerServices::Set(&services);
        auto* m = new CMessageMgr;
        m->GetMessageQueue()->NetWorkEnabled(1);
        return m;
    }();
    static MessageManager files;
    if (size == 0)
        return 0;
    const int id = kIds[data[0] % (sizeof kIds / sizeof kIds[0])];
    services.status = (data[0] & 0x80) ? 6 : 1;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    // The key under which the callbacks let a message or receipt stand for a queued one.
    const CXML document(body.toStdString().c_str());
    MESSAGECALLBACK::StateKey(id, document);
    KovBaseEvent toManager(id, 1000, body);
    QCoreApplication::sendEvent(manager, &toManager);
    KovBaseEvent toQueue(id, 1000, body);
    QCoreApplication::sendEvent(manager->GetMessageQueue(), &toQueue);
    KovBaseEvent toFiles(id, 1000, body);
    QCoreApplication::sendEvent(&files, &toFiles);
    return 0;
}
