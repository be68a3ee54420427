// The current user's applications: stored lists shown at once, the server's answers merged by
// kind bits, icon names and icon requests, the own selection replaced whole, and the add and
// delete answers.
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/UrlConfigMap.h"
#include "client/db/DBAccount.h"
#include "client/db/DBMyApp.h"
#include "client/db/DBSysConfig.h"
#include "client/logic/Login/CUser.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/FaceManager.h"

#include "CurrentUserFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace appstest {

// Feeds the current user stored application lists and made-up server answers, then checks three
// outcomes: the signals sent, the rows left in the database and the icons asked for. Answers go in
// either directly through the Process_ methods or through Deliver, whose last argument can mark
// the exchange itself as failed. Icon downloads end in a recording hook, so nothing is fetched. An
// application's Type is a set of kind bits, which is why an answer for one kind may change a row
// without deleting it.
struct IconDownload
{
    qint32 kind;
    QString url;
    QString file;
    RequestContext context;
};
// Global because the download hook is a lambda without captures and cannot reach the fixture;
// SetUp empties it for each test.
QList<IconDownload> g_downloads;

// The icon name stays empty by default, as in the answers built here; rows meant to have an icon
// already pass one.
AppInfo App(const QString& id, int type, const QString& iconUrl, const QString& iconName = QString())
{
    AppInfo app;
    app.appID = id;
    app.Name = "name " + id;
    app.Type = type;
    app.IconURL = iconUrl;
    app.IconName = iconName;
    app.AppURL = "http://apps.test/" + id;
    return app;
}

class CUserAppsTest : public logintest::CurrentUserFixture
{
protected:
    void SetUp() override
    {
        CurrentUserFixture::SetUp();
        SignIn();
        g_downloads.clear();
        CFaceManager::GetInstance()->Reset();
        // The icon server the login answer names.
        UrlConfigMap::GetInstance().Replace({{"cabgroupurl", "http://i.test/"}});
        // Records the request and returns 0 without creating a file, so an icon exists on disk
        // only where a test calls PutIcon.
        CAB_SetAvatarTransferHooks(
            nullptr, [](qint32 kind, const QString& url, const QString& file, const RequestContext& context) {
                g_downloads.append(IconDownload{kind, url, file, context});
                return 0;
            });
        // Connected without a receiver object, so the lambda runs inside the emit and the result
        // is in the list as soon as the tested call returns.
        QObject::connect(user.get(), &CUser::SigGetSysAppInfoResult,
                         [this](bool ok, const QString& text, const AppInfoMap& apps, int kind) {
                             sysResults.append({ok, text, apps, kind});
                         });
        QObject::connect(user.get(), &CUser::SigGetMyAppInfoResult,
                         [this](bool ok, const QString& text, const AppInfoMap& apps) {
                             // This signal carries no kind; -1 only fills the field.
                             myResults.append({ok, text, apps, -1});
                         });
    }
    void TearDown() override
    {
        // The hooks, the face manager and the address map are shared by the whole process, so they
        // are reset before the base fixture goes down.
        CAB_SetAvatarTransferHooks(nullptr, nullptr);
        CFaceManager::GetInstance()->Reset();
        UrlConfigMap::GetInstance().Replace({});
        CurrentUserFixture::TearDown();
    }

    static void Store(const QList<AppInfo>& apps)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(DBSysConfig::DB_Config_SaveSysAPPInfo(apps), 1);
    }
    // Keyed by id, so keys() comes out sorted and comparisons do not depend on the row order of
    // the database.
    static QMap<QString, AppInfo> Stored()
    {
        QList<AppInfo> rows;
        DBSysConfig::DB_Config_GetSysAPPInfo(rows);
        QMap<QString, AppInfo> map;
        for (const AppInfo& app : rows)
            map.insert(app.appID, app);
        return map;
    }
    static void PutIcon(const QString& name)
    {
        const QString folder = GetClientPath(kPathPublicApp);
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the eight-byte PNG signature, with no image behind it.
        f.write("\x89PNG\r\n\x1a\n");
    }
    // typeCode is the answer's own numbering and not the kind bits: code 3 is reported as kind 4,
    // and code 0 stands for the whole list.
    static Msg_CAB2APP_AppInfo Answer(const char* code, int typeCode, const QList<AppInfo>& apps)
    {
        Msg_CAB2APP_AppInfo answer;
        answer.resultCode = QString::fromLatin1(code);
        answer.Type = static_cast<quint16>(typeCode);
        answer.V = "v7";
        for (const AppInfo& app : apps)
            answer.AppInfos.insert(app.appID, app);
        return answer;
    }
    struct Result
    {
        bool ok;
        QString text;
        AppInfoMap apps;
        int kind;
    };
    QList<Result> sysResults, myResults;
};

TEST_F(CUserAppsTest, StoredListsAreShownAtOnce)
{
    Store({App("a", 4, "u"), App("b", 1, "u"), App("c", 5, "u")});
    // The filter tests bits: 4 matches a (4) and c (5 = 4 + 1) but not b (1). Kind 0 below filters
    // nothing.
    EXPECT_TRUE(user->RequestGetSysAppInfo(4));
    ASSERT_EQ(sysResults.size(), 1);
    EXPECT_TRUE(sysResults[0].ok);
    EXPECT_TRUE(sysResults[0].text.isNull());
    EXPECT_EQ(sysResults[0].apps.keys(), (QStringList{"a", "c"}));
    EXPECT_EQ(sysResults[0].kind, 4);
    EXPECT_TRUE(user->RequestGetSysAppInfo(0));
    EXPECT_EQ(sysResults.last().apps.size(), 3);

    EXPECT_TRUE(user->RequestGetMyAppInfo());  // an empty selection is reported too
    ASSERT_EQ(myResults.size(), 1);
    EXPECT_TRUE(myResults[0].apps.isEmpty());
    // The selection stores ids only; the details reported for b come from the catalogue row stored
    // above.
    ASSERT_EQ(DBMyAppClass::DB_MYAPP_AddMyAppId({"b"}), 1);
    user->RequestGetMyAppInfo();
    EXPECT_EQ(myResults.last().apps.keys(), QStringList{"b"});
}

TEST_F(CUserAppsTest, KindAnswerMergesBitsKeepsIconsAndDropsWhatItNoLongerLists)
{
    // Only this icon is on disk. With the same address in the answer as in the row, it needs no
    // new download.
    PutIcon("keep.png");
    Store({App("keep", 5, "http://i.test/get?fileid=k.png", "keep.png"),  // listed, icon unchanged
           App("gone", 4, "http://i.test/g.png", "gone.png"),             // kind 4 alone: deleted
           App("both", 5, "http://i.test/b.png", "both.png"),             // kinds 4 and 1: keeps 1
           App("other", 1, "http://i.test/o.png", "other.png")});         // without bit 4: untouched
    const Msg_CAB2APP_AppInfo answer = Answer("0", 3,
                                              {App("keep", 4, "http://i.test/get?fileid=k.png"),
                                               App("new", 4, "http://i.test/get?fileid=dir/n.v2.PNG&size=1"),
                                               App("../evil", 4, "http://i.test/get?fileid=x.png")});
    EXPECT_EQ(user->Process_MsgCAB2APP_GetSysAppInfoRst(answer), 0);

    ASSERT_EQ(sysResults.size(), 1);
    const AppInfoMap& sent = sysResults[0].apps;
    EXPECT_EQ(sysResults[0].kind, 4);
    EXPECT_EQ(sent.keys(), (QStringList{"../evil", "keep", "new"}));
    EXPECT_EQ(sent["keep"].IconName, "keep.png");
    // The answer says 4 and the row had 5; the bits are joined, so bit 1 survives.
    EXPECT_EQ(sent["keep"].Type, 5);
    // The name is the application id plus the lower-cased extension of the fileid value:
    // dir/n.v2.PNG gives png, and the &size=1 after it does not count.
    EXPECT_EQ(sent["new"].IconName, "new.png");
    // An id that is not a plain file name gets no icon name and no download, yet the application
    // is still reported.
    EXPECT_TRUE(sent["../evil"].IconName.isEmpty());

    const QMap<QString, AppInfo> stored = Stored();
    EXPECT_FALSE(stored.contains("gone"));
    // Not listed for kind 4, so that bit is taken away: 5 becomes 1 and the row stays. For "gone",
    // 4 becomes 0 and the row is deleted.
    EXPECT_EQ(stored["both"].Type, 1);
    EXPECT_EQ(stored["other"].Type, 1);
    EXPECT_EQ(stored["new"].Type, 4);
    EXPECT_EQ(stored["keep"].Type, 5);

    // Only the new icon is fetched, into the icon folder under the application id.
    ASSERT_EQ(g_downloads.size(), 1);
    EXPECT_EQ(g_downloads[0].kind, 2);
    EXPECT_EQ(g_downloads[0].url, "http://i.test/get?fileid=dir/n.v2.PNG&size=1");
    EXPECT_EQ(g_downloads[0].file, GetClientPath(kPathPublicApp) + "new.png");
    EXPECT_EQ(g_downloads[0].context.type, 17);
}

TEST_F(CUserAppsTest, WholeListAnswerDeletesEveryUnlistedApplication)
{
    Store({App("a", 4, "u"), App("b", 1, "u"), App("c", 2, "u")});
    // Code 0 covers every kind, so a (4) and c (2) both go, whatever their bits.
    EXPECT_EQ(user->Process_MsgCAB2APP_GetSysAppInfoRst(Answer("0", 0, {App("b", 1, "u")})), 0);
    EXPECT_EQ(Stored().keys(), QStringList{"b"});
}

TEST_F(CUserAppsTest, RefusedAnswersChangeNothing)
{
    Store({App("a", 4, "u")});
    // This code returns 0 and the next one -1, but neither sends a signal nor touches a row.
    EXPECT_EQ(user->Process_MsgCAB2APP_GetSysAppInfoRst(Answer("202010018", 0, {})), 0);
    EXPECT_EQ(user->Process_MsgCAB2APP_GetSysAppInfoRst(Answer("209000001", 0, {})), -1);
    EXPECT_EQ(user->Process_MsgCAB2APP_GetMyAppInfoRst(Answer("5", 0, {})), -1);
    // The answer itself reads as a successful empty whole list, which would delete "a"; the failed
    // exchange must keep it from being applied.
    Deliver(0x2015, Answer("0", 0, {}), false);  // the exchange failed
    EXPECT_TRUE(sysResults.isEmpty());
    EXPECT_TRUE(myResults.isEmpty());
    EXPECT_EQ(Stored().keys(), QStringList{"a"});
}

TEST_F(CUserAppsTest, OwnListAnswerReplacesTheSelectionAlsoWithNone)
{
    ASSERT_EQ(DBMyAppClass::DB_MYAPP_AddMyAppId({"old1", "old2"}), 1);
    Deliver(0x2014, Answer("0", 0, {App("m1", 2, "http://i.test/m1.gif"), App("m2", 1, "http://i.test/m2")}));
    ASSERT_EQ(myResults.size(), 1);
    QStringList ids;
    DBMyAppClass::DB_MYAPP_GetMyAppIDVec(ids);
    // The ids are read in no promised order, so they are sorted before the comparison.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"m1", "m2"}));
    EXPECT_EQ(Stored().keys(), (QStringList{"m1", "m2"}));  // saved into the catalogue too
    EXPECT_EQ(myResults[0].apps["m1"].IconName, "m1.gif");
    // An address without an extension gets jpg.
    EXPECT_EQ(myResults[0].apps["m2"].IconName, "m2.jpg");
    EXPECT_EQ(g_downloads.size(), 2);

    // A successful empty answer means that nothing is selected, so the stored ids are removed and
    // not kept.
    Deliver(0x2014, Answer("0", 0, {}));
    ids.clear();
    DBMyAppClass::DB_MYAPP_GetMyAppIDVec(ids);
    EXPECT_TRUE(ids.isEmpty());
}

TEST_F(CUserAppsTest, AddAndDeleteAnswers)
{
    QList<QPair<bool, QString>> added, deleted;
    // These lambdas refer to lists local to this test, so no add or delete answer may be delivered
    // after its body ends.
    QObject::connect(user.get(), &CUser::SigAddAppResult, [&](bool ok, const QString& text) {
        added.append({ok, text});
    });
    QObject::connect(user.get(), &CUser::SigDeleteAppResult, [&](bool ok, const QString& text) {
        deleted.append({ok, text});
    });
    // Codes that read as a nonzero number fail, negative ones too; text that is no number counts
    // as success, like "0".
    const struct
    {
        const char* code;
        bool ok;
    } cases[] = {{"0", true}, {"-1", false}, {"209001", false}, {"not a number", true}};
    for (const auto& c : cases) {
        CABAppResult result;
        result.resultCode = QString::fromLatin1(c.code);
        Deliver(0x2016, result);
        Deliver(0x2017, result);
        ASSERT_FALSE(added.isEmpty());
        EXPECT_EQ(added.last().first, c.ok) << c.code;
        EXPECT_TRUE(added.last().second.isNull());
        EXPECT_EQ(deleted.last().first, c.ok) << c.code;
    }
    // Unlike a failed list exchange, which stays silent, a failed add is reported, with false.
    Deliver(0x2016, CABAppResult(), false);
    EXPECT_FALSE(added.last().first);
}

}  // namespace appstest
