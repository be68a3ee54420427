// The share menu reads the stored message behind the clicked share link: a location can be shared
// with friends but not to the broadcast.
#include "tests/client/UI/Base/MsgListWidget/MsgViewFixture.h"

#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/db/DBMessage.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtWidgets/QMenu>

namespace {

// Stores messages in a real user database under the fixture's own directory, clicks their share
// links on the message view and reads back which menu entries are offered. The database layer asks
// for its root through a plain function pointer, so the path lives in a function-local static that
// the pointed-to function returns. SetUp therefore fills in the path and installs the function
// before it opens the database, and TearDown closes the database before it takes the function
// away.
QString& DataRoot()
{
    static QString root;
    return root;
}

QString DataRootSource()
{
    return DataRoot();
}

class MsgViewShareTest : public MsgViewTest
{
protected:
    void SetUp() override
    {
        MsgViewTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be checked
        // here.
        if (HasFatalFailure())
            return;
        DataRoot() = dir.filePath(QStringLiteral("data/"));
        ASSERT_TRUE(QDir().mkpath(DataRoot()));
        SetUserDataRootSource(&DataRootSource);
        DBAPI::closeUserDatabase();
        ASSERT_EQ(DBAPI::init(QStringLiteral("13800000001")), 1);
    }
    void TearDown() override
    {
        DBAPI::closeUserDatabase();
        SetUserDataRootSource(nullptr);
        MsgViewTest::TearDown();
    }
    // Clicks the share link of message id and says whether "分享给广播" is offered.
    bool BroadcastOffered(const QString& id)
    {
        QMenu* menu = view->shareMenuForTest();
        view->onLinkClickedUrl(QUrl(QStringLiteral("shareurl://urllink//%1;;;0").arg(id)));
        EXPECT_TRUE(mireltest::WaitFor([&] { return menu->isVisible(); }));
        // A menu left open would satisfy the next call's wait at once, before its own click was
        // handled. The actions can still be read afterwards, because an action's visible flag does
        // not depend on the menu being shown.
        menu->hide();
        EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("分享给好友"));
        EXPECT_TRUE(menu->actions().at(0)->isVisible());
        return menu->actions().at(1)->isVisible();
    }
};

TEST_F(MsgViewShareTest, ALocationIsOfferedToFriendsOnly)
{
    const QString account = QStringLiteral("13800000001");
    MediaIndexRow location;
    location.mediaIndex = QStringLiteral("loc1");
    location.mediaType = 5;
    ASSERT_EQ(DBMessage::DB_MSG_SaveMediaMsgRecord(account, location), 1);
    // Copied from the location so that only the index and the type, 1 instead of 5, can account
    // for the different answer.
    MediaIndexRow picture = location;
    picture.mediaIndex = QStringLiteral("pic1");
    picture.mediaType = 1;
    ASSERT_EQ(DBMessage::DB_MSG_SaveMediaMsgRecord(account, picture), 1);

    view->setFriendSysID(QStringLiteral("80001"));
    EXPECT_FALSE(BroadcastOffered(QStringLiteral("loc1")));
    EXPECT_TRUE(BroadcastOffered(QStringLiteral("pic1")));
    EXPECT_EQ(dbAccount, account);  // the look-up did not change the current account

    GroupMsgRecord group;
    group.msgID = QStringLiteral("g1");
    group.groupID = QStringLiteral("5001");
    group.msgType = 2;
    MediaIndexRow groupLocation = location;
    groupLocation.mediaIndex = QStringLiteral("g1m");
    group.mediaIndex = groupLocation.mediaIndex;
    group.mediaList << groupLocation;
    ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(account, group.groupID, group), 1);
    view->setGroupID(QStringLiteral("5001"));
    EXPECT_FALSE(BroadcastOffered(QStringLiteral("g1")));
    // No message g2 was stored, so an id that the look-up cannot find still gets the broadcast
    // entry.
    EXPECT_TRUE(BroadcastOffered(QStringLiteral("g2")));
}

}  // namespace
