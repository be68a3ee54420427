// The portal of the operator program as users meet it: log in at its authentication server over
// https, start the portal client on the address of the login answer as the login does (before the
// credentials reach KovAuthMgr), and read the demo account's group tree and number section.
#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/UrlConfigMap.h"
#include "client/db/ServerAddressMap.h"
#include "client/services/AAS/AASApi.h"
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASWorkerInterface.h"
#include "client/services/AAS/Msg_AAS2APP_Login.h"
#include "client/services/Portal/GroupTreeAnswers.h"
#include "client/services/Portal/PortalApi.h"
#include "client/services/Portal/PortalWorker.h"
#include "client/services/Portal/PortalWorkerInterface.h"
#include "tests/client/core/ConfigFixture.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QObject>

namespace {

class Sink : public QObject
{
public:
    Sink() { KovEventMgr::GetInstance()->Attach(this); }
    ~Sink() override { KovEventMgr::GetInstance()->Detach(this); }
    bool Wait(qint32 msgId)
    {
        return mireltest::WaitFor([&] { return bodies.contains(msgId); }, 30000);
    }
    QMap<qint32, QByteArray> bodies;
    QMap<qint32, bool> results;

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != static_cast<QEvent::Type>(eLum::KovEvent::kBaseEventType))
            return;
        const auto* e = static_cast<const KovBaseEvent*>(event);
        bodies.insert(e->GetMsgId(), e->GetBody());
        results.insert(e->GetMsgId(), e->GetResult());
    }
};

class OperatorPortalTest : public ConfigFixture
{
protected:
    void TearDown() override
    {
        Portal_Uninit();
        AAS_Uninit();
        KovAuthMgr::GetInstance().SetAuthInfo(QString(), QString(), QString(), 0);
        UrlConfigMap::GetInstance().Replace({});
        ResetServerAddressMap();
        op.Stop();
        ConfigFixture::TearDown();
    }
    mireltest::OperatorProgram op{tmp.path()};
};

}  // namespace

TEST_F(OperatorPortalTest, GroupTreeAndNumberSectionOfTheDemoAccount)
{
    ASSERT_TRUE(op.Start());
    ASSERT_TRUE(op.Printed({"auth", "portal", "ca"})) << op.Output().constData();
    WriteConfig(op.AuthConfig());

    Sink sink;
    AAS_Init();
    AASLoginInfo info;
    info.user = QStringLiteral("alice");
    info.random = QStringLiteral("r4nd0mText");
    info.password = QStringLiteral("alice-password");
    info.version = QStringLiteral("0.1.0");
    info.vcStr = QStringLiteral("");
    ASSERT_EQ(AAS_Login(5, &info), 0);
    ASSERT_TRUE(sink.Wait(kMsgAASLogin));
    const QByteArray payload = sink.bodies.value(kMsgAASLogin);
    const int start = payload.indexOf("<AASRespones>") + 13;
    Msg_AAS2APP_Login login;
    ASSERT_TRUE(login.parser(payload.mid(start, payload.lastIndexOf("</AASRespones>") - start).constData()));

    // What the login does: the server map, the portal start, then the credentials.
    UrlConfigMap::GetInstance().Replace(login.serverinfo);
    FillServerAddressMap(login.serverinfo);
    const QString portalUrl = QString::fromStdString(GetServerPortalUrl());
    EXPECT_EQ(portalUrl, "https://" + op.Printed("portal") + "/");
    ASSERT_EQ(Portal_Init(portalUrl), 0);
    EXPECT_EQ(PortalWorkerInterface::GetWorker()->GetAuthorization(),
              QStringLiteral("Basic ") + QByteArray(":").toBase64());
    KovAuthMgr::GetInstance().SetAuthInfo(login.userid, login.user, login.token, 30);

    struGetAllGroupTree all;
    all.token = login.token;
    all.account = login.user;
    ASSERT_EQ(GetGroupAllTree(1000, all), 0);
    struQueryRNSMSSection section;
    section.mobile = QStringLiteral("+8613800000001");
    ASSERT_EQ(QueryRNSMSSection(GetNextSequenceId(), section), 0);
    ASSERT_TRUE(sink.Wait(kMsgPortalGetGroupAllTree));
    ASSERT_TRUE(sink.Wait(kMsgPortalQueryRNSMSSection));

    ASSERT_TRUE(sink.results.value(kMsgPortalGetGroupAllTree));
    struGetAllGroupTreeRes tree;
    const QByteArray treeBytes = sink.bodies.value(kMsgPortalGetGroupAllTree);
    ObjectFromByteStream(treeBytes.constData(), treeBytes.size(), &tree);
    ASSERT_EQ(tree.groups.size(), 3);
    EXPECT_EQ(tree.groups[0].groupname, QStringLiteral("Mirel Test"));
    EXPECT_EQ(tree.groups[0].ifhasson, QStringLiteral("1"));
    EXPECT_EQ(tree.groups[1].fatherid, QStringLiteral("100"));
    EXPECT_EQ(tree.groups[2].ifhasson, QStringLiteral("0"));

    ASSERT_TRUE(sink.results.value(kMsgPortalQueryRNSMSSection));
    Res_Query_RNSMS_Section where;
    const QByteArray whereBytes = sink.bodies.value(kMsgPortalQueryRNSMSSection);
    ObjectFromByteStream(whereBytes.constData(), whereBytes.size(), &where);
    EXPECT_EQ(where.provName, QStringLiteral("北京"));
}
