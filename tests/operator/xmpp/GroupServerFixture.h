// A group server on the operator's database for tests: four accounts, black lists the test sets,
// and a way to wait for what the server sent.
#pragma once

#include "operator/common/OperatorStore.h"
#include "operator/xmpp/GroupProtocol.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/common/TestSupport.h"
#include "tests/operator/xmpp/RawLink.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>

#include <memory>
#include <mutex>

namespace grouptest {

using namespace mirelpeers;

const char kUser[] = "http://jabber.org/protocol/group#user";

// Who has whom on the black list, changed by the test while the server runs.
struct BlackLists
{
    bool Has(const QString& receiver, const QString& sender)
    {
        std::lock_guard<std::mutex> hold(lock);
        return listed.contains(receiver + ' ' + sender);
    }
    void Set(const QSet<QString>& pairs)
    {
        std::lock_guard<std::mutex> hold(lock);
        listed = pairs;
    }
    std::mutex lock;
    QSet<QString> listed;  // "receiver sender"
};

// A server with the operator's database and the accounts alice, bob, carol and dave; the open
// group "g" of alice, or the groups `seeds` names.
struct GroupServer
{
    explicit GroupServer(
        BlackLists* lists,
        const char* seeds = R"([{"id": "g", "name": "G", "type": "open", "owner": "alice"}])")
    {
        QString error;
        EXPECT_TRUE(store.Open(folder.FilePath("operator.db"), &error)) << error.toStdString();
        XmppServerOptions o;
        o.starttls = "";
        o.record = false;
        o.store = &store;
        o.blocks = [lists](const QString& receiver, const QString& sender) {
            return lists->Has(receiver, sender);
        };
        EXPECT_TRUE(server.Start(o));
        for (const char* name : {"alice", "bob", "carol", "dave"})
            server.AddAccount({QString(name) + "@mirel.test", QString("pw-") + name, ""});
        groups = std::make_shared<GroupProtocol>(QStringLiteral("group.mirel.test"));
        groups->Open(&store, QString(), QJsonDocument::fromJson(seeds).array());
        server.AddModule(groups);
    }
    qint64 DiskBytes() const
    {
        const QString file = folder.FilePath("operator.db");
        return QFileInfo(file).size() + QFileInfo(file + "-wal").size();
    }

    mireltest::TempFolder folder;
    OperatorStore store;
    XmppServer server;
    std::shared_ptr<GroupProtocol> groups;
};

// Sends a ping and reads to its answer: whatever the server sent before is in by then.
inline QByteArray Settle(xmpptest::Raw& link, const QByteArray& id)
{
    link.Send("<iq type='get' id='" + id + "'><ping xmlns='urn:xmpp:ping'/></iq>");
    return link.ReadUntil("id=\"" + id + "\"");
}

}  // namespace grouptest
