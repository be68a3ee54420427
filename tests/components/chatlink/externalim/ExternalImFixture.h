// The logged-in session of the external-IM tests: the fixture of the protocol services with the
// connector module on the server (trusted as a service), a folder of the test's own, and the
// helpers that send a command and find what alice sent to the connector.
#pragma once

#include "components/chatlink/core/ServiceSupport.h"
#include "operator/xmpp/ConnectorModule.h"
#include "operator/xmpp/XmlNode.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/ServicePeerFixture.h"

#include <QtCore/QFile>

#include <memory>
#include <string>

namespace servicetest {

class ExternalImFixture : public ServicePeerFixture
{
protected:
    static constexpr const char* kAlice = "alice@mirel.test";
    static constexpr const char* kConnector = "imc.mirel.test";

    void SetUp() override
    {
        ServicePeerFixture::SetUp();
        connector = std::make_shared<mirelpeers::ConnectorModule>();
        server.AddModule(connector);
        CHATLINK::SetTrustedServiceJids({kConnector});
    }
    void TearDown() override
    {
        CHATLINK::SetTrustedServiceJids({});
        ServicePeerFixture::TearDown();
    }

    // A request (get or set) to any resource of the connector.
    static bool IsRequest(const mirelpeers::XmppReceived& r)
    {
        return r.name == "iq" && r.Attr("to").startsWith(kConnector) &&
               (r.Attr("type") == "get" || r.Attr("type") == "set");
    }
    // The next request alice sent to the connector.
    mirelpeers::XmppReceived NextRequest()
    {
        mirelpeers::XmppReceived r;
        const int wanted = m_requests + 1;
        int seen = 0;
        EXPECT_TRUE(ExpectFromAlice(
            [&](const mirelpeers::XmppReceived& x) { return IsRequest(x) && ++seen == wanted; }, &r));
        m_requests = wanted;
        return r;
    }
    int RequestsSoFar()
    {
        int n = 0;
        for (const mirelpeers::XmppReceived& r : server.Received())
            n += r.account == kAlice && IsRequest(r);
        return n;
    }

    bool Push(const QByteArray& query, const QString& id, const QString& from = kConnector)
    {
        return mirelpeers::ConnectorModule::Push(server, from, kAlice, query, id);
    }
    mirelpeers::XmppReceived AnswerTo(const QString& id)
    {
        mirelpeers::XmppReceived r;
        EXPECT_TRUE(ExpectFromAlice(
            [&](const mirelpeers::XmppReceived& x) { return x.name == "iq" && x.Attr("id") == id; }, &r))
            << id.toStdString();
        return r;
    }

    // Requests to the connector's resource "mute" get no answer; to "busy" an error 404 with a
    // text; to "odd" an error without code holding only a text.
    void ScriptedConnectorResources()
    {
        server.SetHook([](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& e) {
            if (e.name != "iq" || link->Account() != kAlice)
                return false;
            const QString to = e.Attr("to");
            const QByteArray id = e.Attr("id").toUtf8();
            if (to == "imc.mirel.test/busy") {
                link->Send(
                    "<iq type=\"error\" id=\"" + id +
                    "\" from=\"imc.mirel.test/busy\"><error code=\"404\" type=\"cancel\"><item-not-found "
                    "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/><text "
                    "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\">gone</text></error></iq>");
                return true;
            }
            if (to == "imc.mirel.test/odd") {
                link->Send("<iq type=\"error\" id=\"" + id +
                           "\" from=\"imc.mirel.test/odd\"><error type=\"cancel\"><text "
                           "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\">?</text></error></iq>");
                return true;
            }
            return to == "imc.mirel.test/mute";
        });
    }

    // Runs the tasks at (seconds * 1000 - 1) ms, expecting nothing, and at seconds * 1000.
    void ExpectTimeOutAfter(int seconds)
    {
        clock.AdvanceTimeMs(seconds * 1000 - 1);
        RunDueTasks();
        EXPECT_EQ(Untaken(), 0u);
        clock.AdvanceTimeMs(1);
        RunDueTasks();
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    std::shared_ptr<mirelpeers::ConnectorModule> connector;
    mireltest::TempFolder dir;
    int m_requests = 0;
};

}  // namespace servicetest
