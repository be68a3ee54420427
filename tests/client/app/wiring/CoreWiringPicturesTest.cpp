// The program's wiring and the foundation's picture functions: the login page's account list shows
// each saved account's own picture, as the program installs the saved accounts for them.
#include "client/UI/MainWindow/LoginPageServices.h"
#include "client/app/ProgramWiring.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAccount.h"
#include "client/logic/Login/AccountManager.h"
#include "tests/client/app/wiring/WiringFixture.h"
#include "tests/client/logic/Friend/FriendMgrTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtGui/QImage>

#include <memory>

namespace {

class ProgramAccountPictures : public wiringtest::WiringFixture
{
};

TEST_F(ProgramAccountPictures, TheLoginPagesAccountListShowsEachAccountsOwnPicture)
{
    CAccountManager* accounts = CAccountManager::GetInstance(QString());
    for (const char* id : {"u1", "u2", "u3"}) {
        SavedAccount account;
        account.account = QStringLiteral("login-") + id;
        account.userId = QString::fromLatin1(id);
        account.sysId = QStringLiteral("sys-") + id;
        ASSERT_TRUE(accounts->SaveAccount(account, true));
    }
    // The first chose a built-in portrait; the second's own picture was saved as a PNG, as a picked
    // picture keeps its format; the third has none.
    AccountSetting face;
    face.userSysID = QStringLiteral("sys-u1");
    face.userFace = QStringLiteral("PortraitID_3.png");
    ASSERT_EQ(DBAccount::DB_Account_SaveAccountSetting(face, DBAccount::kInsertOrUpdate), 1);
    const QString ownFolder = GetClientPath(kPathUserContactFace, QStringLiteral("u2"));
    ASSERT_TRUE(QDir().mkpath(ownFolder));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(ownFolder + "u2.png"));

    QMap<QString, QString> shown;
    for (const KOVXU::LoginAccountRecord& record : KOVXU::LoginPageServices::instance()->GetAccountList())
        shown.insert(record.account, record.portraitPath);
    EXPECT_EQ(shown.value("login-u1").toStdString(),
              (GetClientPath(kPathFriendPortrait) + "PortraitID_3.png").toStdString());
    EXPECT_EQ(shown.value("login-u2").toStdString(), (ownFolder + "u2.png").toStdString());
    EXPECT_EQ(shown.value("login-u3").toStdString(),
              (GetClientPath(kPathSkinBackground) + "Friend_DefaultHead_0.png").toStdString());
}

}  // namespace
