// The fixture of the address-book worker suites: the operator's address-book server on a private
// HTTP server (with an optional script that answers some requests itself), the worker pointed at
// it with alice's credentials, and a sink that records every answer event from the bus.
#pragma once

#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/db/ServerAddressMap.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/KovCABEvent.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/cab/CabServer.h"
#include "tests/client/core/ConfigFixture.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QObject>

#include <functional>
#include <mutex>

namespace cabtest {

constexpr char kAliceSysId[] = "8000000001";
constexpr char kBobSysId[] = "8000000002";
constexpr char kCarolSysId[] = "8000000003";
constexpr char kAliceToken[] = "alice-token";

struct SeenEvent
{
    int type;  // 1000 plain, 1001 addressed to a receiver
    qint32 msgId;
    qint32 seqId;
    QByteArray body;
    bool result;
    eLum::ELumObject* receiver;
};

class EventSink : public QObject
{
public:
    EventSink() { KovEventMgr::GetInstance()->Attach(this); }
    ~EventSink() override { KovEventMgr::GetInstance()->Detach(this); }

    QList<SeenEvent> events;

    bool WaitForSeq(qint32 seqId, int timeoutMs = 20000)
    {
        return mireltest::WaitFor([&] { return Find(seqId) != nullptr; }, timeoutMs);
    }
    const SeenEvent* Find(qint32 seqId) const
    {
        for (const SeenEvent& e : events)
            if (e.seqId == seqId)
                return &e;
        return nullptr;
    }
    SeenEvent Get(qint32 seqId) const
    {
        const SeenEvent* e = Find(seqId);
        return e ? *e : SeenEvent{0, 0, 0, QByteArray(), false, nullptr};
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() == static_cast<QEvent::Type>(eLum::KovEvent::kBaseEventType)) {
            const auto* e = static_cast<const KovBaseEvent*>(event);
            events.append(
                SeenEvent{1000, e->GetMsgId(), e->GetSeqId(), e->GetBody(), e->GetResult(), nullptr});
        } else if (event->type() == static_cast<QEvent::Type>(eLum::KovCABEvent::kType)) {
            const auto* e = static_cast<const eLum::KovCABEvent*>(event);
            events.append(SeenEvent{1001, e->GetMsgId(), e->GetSeqId(), e->GetBody(), e->GetResult(),
                                    e->GetReceiver()});
        }
    }
};

class CabPeerFixture : public ConfigFixture
{
protected:
    typedef std::function<bool(const mirelpeers::HttpPeerRequest&, mirelpeers::HttpPeerAnswer*)> Script;

    void SetUp() override
    {
        ConfigFixture::SetUp();
        cab.AddUser(kAliceSysId, "alice", "Alice", {kBobSysId});
        cab.AddUser(kBobSysId, "bob", "Bob", {kAliceSysId});
        cab.AddUser(kCarolSysId, "carol", "Carol");
        ASSERT_TRUE(server.Start([this](const mirelpeers::HttpPeerRequest& r) {
            Script script;
            {
                std::lock_guard<std::mutex> lock(scriptLock);
                script = this->script;
            }
            mirelpeers::HttpPeerAnswer answer;
            if (script && script(r, &answer))
                return answer;
            return cab.Handle(r);
        }));
        // The trailing "/" of the address goes.
        FillServerAddressMap({{QStringLiteral("cabgroupurl"), server.BaseUrl() + "/"}});
        KovAuthMgr::GetInstance().SetAuthInfo(kAliceSysId, "alice", kAliceToken, 30);
        Rcs::RcsClientApp::GetInstance()->MarkRunning();
    }
    void TearDown() override
    {
        CAB_Uninit();
        Rcs::RcsClientApp::GetInstance()->MarkStopped();
        KovAuthMgr::GetInstance().SetAuthInfo(QString(), QString(), QString(), 0);
        ResetServerAddressMap();
        server.Stop();
        ConfigFixture::TearDown();
    }
    void SetScript(Script s)
    {
        std::lock_guard<std::mutex> lock(scriptLock);
        script = std::move(s);
    }

    mirelpeers::CabServer cab{[](const QString& sysId, const QString& token) {
        return token == QLatin1String(kAliceToken) && sysId == QLatin1String(kAliceSysId);
    }};
    mirelpeers::HttpPeerServer server;
    std::mutex scriptLock;
    Script script;
    EventSink sink;
};

}  // namespace cabtest
