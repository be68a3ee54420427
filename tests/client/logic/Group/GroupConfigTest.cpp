// Configuration answers: the answer to the own request for a group's configuration, the answer to
// the own change (with the uploaded logo moved into the group's face folder) and another member's
// change; answers for groups the manager does not know are dropped.
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBGroup.h"
#include "client/logic/Group/CGroup.h"
#include "tests/client/logic/Group/GroupTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

class GroupConfigTest : public grouptest::ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        for (const char* id : {"owned", "joined"}) {
            GroupInfoRow row;
            row.groupID = QString::fromLatin1(id);
            row.groupName = QStringLiteral("old");
            row.groupType = 1;
            row.affiliation =
                QLatin1String(id) == "owned" ? QStringLiteral("owner") : QStringLiteral("member");
            ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row), 1);
            GroupMemberRow self;
            self.groupID = row.groupID;
            self.memberUserID = QStringLiteral("me");
            self.affiliation = row.affiliation;
            ASSERT_EQ(DBGroup::DB_Group_SaveGroupSingleMemberInfo(QString(), self), 1);
        }
        ASSERT_TRUE(mgr->LoadGroupSummaryMapFromDB());
        auto record = [this](const char* kind) {
            return [this, kind](const QString& error, const CGroupDetail& group) {
                seen << QStringLiteral("%1 %2 %3 %4")
                            .arg(QLatin1String(kind), error.isNull() ? QStringLiteral("ok") : error,
                                 group.m_strGroupID, group.m_strGroupName);
                last = group;
            };
        };
        QObject::connect(mgr, &CGroupMgr::Response_GetGroupConfig, record("get"));
        QObject::connect(mgr, &CGroupMgr::Response_SubmitGroupConfig, record("submit"));
        const auto update = record("update");
        QObject::connect(mgr, &CGroupMgr::Signal_GroupConfigUpdate,
                         [update](const CGroupDetail& group) { update(QString(), group); });
    }
    void Post(int event, const QString& body)
    {
        QCoreApplication::postEvent(mgr, new KovBaseEvent(event, 1000, body.toUtf8()));
        QCoreApplication::sendPostedEvents(mgr);
    }
    // A configuration document of `group` naming it `name`, with a logo when `logo` is not null.
    static QString Form(const char* group, const char* name, const char* logo = nullptr, bool query = false)
    {
        QString fields =
            QStringLiteral("<field var=\"group#groupconfig_groupname\"><value>%1</value></field>")
                .arg(QLatin1String(name));
        if (logo)
            fields += QStringLiteral("<field var=\"group#groupconfig_grouplogo\"><value>%1</value></field>")
                          .arg(QLatin1String(logo));
        const QString x = QStringLiteral("<x><field var=\"FORM_TYPE\"/>%1</x>").arg(fields);
        return QStringLiteral("<group><from>%1@group.mirel.test</from>%2</group>")
            .arg(QLatin1String(group), query ? QStringLiteral("<query>%1</query>").arg(x) : x);
    }
    static QString StoredName(const char* id)
    {
        GroupInfoRow row;
        DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, QString::fromLatin1(id));
        return row.groupName;
    }

    QStringList seen;
    CGroupDetail last;
};

TEST_F(GroupConfigTest, ConfigurationAnswersAreStoredAndAnnounced)
{
    Post(0x5011, Form("joined", "new"));
    Post(0x5011, Form("stranger", "x"));
    Post(0x5011,
         QStringLiteral("<group><from>joined@group.mirel.test</from><error-code>7</error-code></group>"));
    EXPECT_EQ(seen, (QStringList{"get ok joined new", "get 7 joined "}));
    EXPECT_EQ(StoredName("joined"), "new");
    EXPECT_EQ(mgr->GetGroupSummary(QStringLiteral("joined")).m_strGroupName, "new");

    // Another member's change: stored and announced; the owner's own change is left to its answer.
    seen.clear();
    Post(0x5013, Form("joined", "theirs"));
    Post(0x5013, Form("owned", "mine"));
    EXPECT_EQ(seen, QStringList{"update ok joined theirs"});
    EXPECT_EQ(StoredName("owned"), "old");
}

TEST_F(GroupConfigTest, OwnChangeMovesTheUploadedLogoIntoTheGroupsFolder)
{
    // Without the uploaded copy nothing is stored and nothing announced.
    Post(0x5012, Form("owned", "renamed", "http://logos/a.jpg", true));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(StoredName("owned"), "old");

    const QString temp = GetClientPath(kPathUserTemp, QStringLiteral("me")) + "Group/";
    ASSERT_TRUE(QDir().mkpath(temp));
    QFile upload(temp + "owned.jpg");
    ASSERT_TRUE(upload.open(QIODevice::WriteOnly));
    upload.write("jpeg");
    upload.close();
    Post(0x5012, Form("owned", "renamed", "http://logos/a.jpg", true));
    EXPECT_EQ(seen, QStringList{"submit ok owned renamed"});
    const QString target =
        GetClientPath(kPathUserGroupFace, QStringLiteral("me"), QStringLiteral("owned")) + "GroupLogo.jpg";
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(last.m_strLogoPath, target);

    // A built-in portrait: its ":" becomes "_".
    Post(0x5012, Form("owned", "portrait", "PortraitID:3", true));
    GroupInfoRow row;
    DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, QStringLiteral("owned"));
    EXPECT_EQ(row.face, "PortraitID_3.png");
}

}  // namespace
