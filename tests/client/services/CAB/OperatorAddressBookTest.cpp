// The address book of the operator program as users meet it: log in at its authentication server
// over https, take the address-book server's address from the login answer, and read the friend
// list, the phone address book, a friend's picture, the application list and a new contact list
// from there.
#include "client/core/KovPathFunctions.h"
#include "client/core/UrlConfigMap.h"
#include "client/services/AAS/AASApi.h"
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASWorkerInterface.h"
#include "client/services/AAS/Msg_AAS2APP_Login.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABResults.h"
#include "tests/client/services/CAB/CabPeerFixture.h"
#include "tests/client/services/CAB/CabTestUtil.h"
#include "tests/common/OperatorProcess.h"

#include <QtCore/QFile>

namespace {

class OperatorAddressBookTest : public ConfigFixture
{
protected:
    void TearDown() override
    {
        CAB_Uninit();
        AAS_Uninit();
        Rcs::RcsClientApp::GetInstance()->MarkStopped();
        KovAuthMgr::GetInstance().SetAuthInfo(QString(), QString(), QString(), 0);
        UrlConfigMap::GetInstance().Replace({});
        ResetServerAddressMap();
        op.Stop();
        ConfigFixture::TearDown();
    }
    mireltest::OperatorProgram op{tmp.path()};
};

TEST_F(OperatorAddressBookTest, FriendsBookPictureAndListsOfTheDemoAccount)
{
    ASSERT_TRUE(op.Start());
    ASSERT_TRUE(op.Printed({"auth", "cab", "ca"})) << op.Output().constData();
    WriteConfig(op.AuthConfig());

    cabtest::EventSink sink;
    AAS_Init();
    AASLoginInfo info;
    info.user = QStringLiteral("alice");
    info.random = QStringLiteral("r4nd0mText");
    info.password = QStringLiteral("alice-password");
    info.version = QStringLiteral("0.1.0");
    info.vcStr = QStringLiteral("");
    ASSERT_EQ(AAS_Login(5, &info), 0);
    ASSERT_TRUE(sink.WaitForSeq(5));
    const QByteArray payload = sink.Get(5).body;
    const int start = payload.indexOf("<AASRespones>") + 13;
    Msg_AAS2APP_Login login;
    ASSERT_TRUE(login.parser(payload.mid(start, payload.lastIndexOf("</AASRespones>") - start).constData()));
    ASSERT_EQ(login.serverinfo.value("cabgroupurl"), "https://" + op.Printed("cab"));

    // What the login does: the server map, the credentials, then the address-book start.
    UrlConfigMap::GetInstance().Replace(login.serverinfo);
    FillServerAddressMap(login.serverinfo);
    KovAuthMgr::GetInstance().SetAuthInfo(login.userid, login.user, login.token, 30);
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    ASSERT_EQ(CAB_Init(), 0);

    ASSERT_EQ(CAB_GetContactLists(11, CABRequestGetContactList()), 0);
    ASSERT_TRUE(sink.WaitForSeq(11));
    ASSERT_TRUE(sink.Get(11).result);
    const auto friends = FromBytes<Msg_CAB2APP_GetContactLists>(sink.Get(11).body);
    ASSERT_EQ(friends.FPs.size(), 1);
    EXPECT_EQ(friends.FPs[0].A, QStringLiteral("bob"));
    EXPECT_EQ(friends.FPs[0].DN, QStringLiteral("Bob"));
    ASSERT_EQ(friends.LMs.size(), 1);
    EXPECT_EQ(friends.LMs[0].FriendIDs, QStringList({friends.FPs[0].ID}));

    ASSERT_EQ(CAB_RequestAddrBook(12, CABReqAddrBook()), 0);
    ASSERT_EQ(CAB_RequestAddrBookUserID(13, CABReqAddrBookUserID()), 0);
    CreateContactList create;
    create.Name = QStringLiteral("家人");
    create.FriendIDs << friends.FPs[0].ID;
    ASSERT_EQ(CAB_CreateContactList(14, create), 0);
    CAB_GetFriendFace face;
    face.friendUserID = QStringLiteral("bob");
    face.faceUrl = friends.FPs[0].PU;
    face.facePath = GetClientPath(kPathUserContactFace, QStringLiteral("alice")) + "bob.jpg";
    ASSERT_EQ(CAB_GetOthersFace(face), 0);
    // The application lists keep the server's https scheme.
    CABGetAppInfo apps;
    apps.devtype = QStringLiteral("1");
    ASSERT_EQ(CAB_GetSysAppInfo(15, apps), 0);
    ASSERT_TRUE(sink.WaitForSeq(1001));
    ASSERT_TRUE(sink.WaitForSeq(15));
    EXPECT_TRUE(sink.Get(15).result);
    EXPECT_EQ(FromBytes<Msg_CAB2APP_AppInfo>(sink.Get(15).body).AppInfos.size(), 3);

    const auto book = FromBytes<Msg_CAB2APP_GetAddrBook>(sink.Get(12).body);
    ASSERT_EQ(book.ContactWithIDs.size(), 2);
    EXPECT_EQ(book.ContactWithIDs[1].FirstName, QStringLiteral("Carol"));
    const auto users = FromBytes<Msg_CAB2APP_GetAddrBookUserID>(sink.Get(13).body);
    // Both address-book numbers belong to accounts: bob's and carol's (who is no friend).
    ASSERT_EQ(users.ContactUsers.size(), 2);
    EXPECT_EQ(users.ContactUsers[0].Account, QStringLiteral("bob"));
    EXPECT_EQ(users.ContactUsers[1].Account, QStringLiteral("carol"));
    EXPECT_TRUE(sink.Get(14).result);
    EXPECT_EQ(FromBytes<Msg_CAB2APP_CreateContaceListRst>(sink.Get(14).body).resultCode, 0);
    CAB_GetFaceResult picture;
    ASSERT_TRUE(picture.FromXml(QString::fromUtf8(sink.Get(1001).body)));
    EXPECT_TRUE(picture.isSuccess);
    EXPECT_TRUE(QFile::exists(picture.facePath)) << picture.facePath.toStdString();
}

}  // namespace
