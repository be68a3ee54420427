#include "client/db/DBSchemas.h"

#include <QtCore/QStringList>

namespace {

struct Field
{
    const char* name;
    const char* type;
    const char* obligatory;
};

struct Table
{
    const char* name;
    const Field* fields;
    int count;
};

const char kId[] = "PRIMARY KEY autoincrement";

#define MIREL_TABLE(var, ...) const Field var[] = {__VA_ARGS__}
#define I(name)             \
    {                       \
        name, "INTEGER", "" \
    }
#define T(name)          \
    {                    \
        name, "TEXT", "" \
    }
#define ID                    \
    {                         \
        "_ID", "INTEGER", kId \
    }

MIREL_TABLE(kContactInfo, ID, T("sysID"), I("friendtype"), T("userID"), T("userName"), T("middleName"),
            T("lastName"), T("face"), T("faceURL"), T("nickName"), T("primaryMobile"), T("email"),
            T("signature"), T("memoEmail"), T("memoPhone"), T("memoName"), I("homeLocation"),
            I("friendPrivacy"), I("autoConfirmFriend"), T("toBeBindPrimaryMobile"), T("toBeBindEmail"),
            T("level"), T("birthday"), I("gender"), I("marriageStatus"), I("age"), I("zodiac"), I("astro"),
            I("blood"), T("hobby"), T("company"), T("deparment"), T("title"), T("school"), T("course"),
            T("batch"), T("country"), T("province"), T("city"), T("street"), T("address"), T("postalcode"),
            T("building"), T("introduction"), T("lastUpdate"), I("getFaceErrFlag"), T("spellName"),
            T("initialName"), I("searchPrivacy"), I("blackMark"));
MIREL_TABLE(kUnAuthorizedContactInfo, ID, T("friendSysID"), T("friendUserID"), T("userName"), T("middleName"),
            T("lastName"), T("face"), T("faceURL"), T("nickName"), T("signature"));
MIREL_TABLE(kOtherContactInfo, ID, T("friendSysID"), T("friendUserID"), T("userName"), T("middleName"),
            T("lastName"), T("face"), T("faceURL"), T("nickName"), T("signature"), I("onlineFlag"),
            I("homeLocation"), I("addfriendPrivacy"), I("friendShip"), T("addFriendTime"), I("type"),
            T("value"), T("UserIDs"), T("mobile"), T("email"), I("reasoncode"), T("status"));
MIREL_TABLE(kContactSection, ID, {"contactSectionID", "TEXT", "unique"}, T("name"), T("notes"));
MIREL_TABLE(kContactSectionMember, ID, T("contactSectionID"), T("contactID"), T("friendUserID"),
            T("friendSysID"));
MIREL_TABLE(kSuggestFriendInfo, ID, T("suggestSysID"), T("suggestUserID"), T("nickName"), T("face"),
            T("faceURL"), T("signature"), I("onlineFlag"), I("homeLocation"), I("addfriendPrivacy"),
            I("friendPrivacy"), I("autoConfirmFriend"), I("type"), T("value"), T("UserIDs"));
MIREL_TABLE(kUserConfig, ID, {"key", "TEXT", "unique"}, T("value"));
MIREL_TABLE(kMessageRecord, ID, T("msgID"), T("friendUserID"), T("msgSequence"), I("msgSendOrRecv"),
            T("userName"), T("msgTime"), I("msgStatus"), I("msgType"), T("msgContent"), T("mediaIndex"));
MIREL_TABLE(kMediaIndex, T("mediaIndex"), I("mediaType"), T("mediacontent"), T("mediaremark"), T("mediaSize"),
            I("mediatmpsize"), T("mediaFilepath"), T("mediaURL"), I("playTime"));
MIREL_TABLE(kMessageSession, ID, T("sessionID"), I("IDType"), T("groupID"), T("msgID"), T("msgTime"),
            I("msgType"), I("msgStatus"), T("msgContent"), T("mediaIndex"), I("unreadmsg"),
            T("receiversname"));
MIREL_TABLE(kFileTransport, ID, T("friendUserID"), T("sendName"), T("fileSize"), T("fileDate"), T("fileHash"),
            T("localPath"), T("localName"), T("recvFileSize"));
MIREL_TABLE(kShortMessage, ID, T("msgID"), T("msgSequence"), T("recvMSISDN"), I("msgSendOrRecv"),
            T("msgTime"), I("msgStatus"), T("msgContent"));
MIREL_TABLE(kMultiSendMessage, ID, T("recvAddresslist"), T("msgID"), T("msgSequence"), T("msgTime"),
            T("msgContent"), T("mediaIndex"), I("msgStatus"), T("receiversname"));
MIREL_TABLE(kGroupInfo, ID, T("groupID"), T("groupName"), T("groupDesc"), T("face"), T("faceURL"),
            T("groupLabel"), T("chattype"), I("groupSort"), I("groupType"), T("groupbulletin"),
            T("affiliation"), T("proceeding"), I("recvPolicy"), T("ownerUserID"), T("ownernick"),
            T("ownerface"), I("maxMembers"), T("lastUpdate"), T("creatTime"), T("myType"), I("groupNo"),
            I("delFlag"), I("getFaceErrFlag"), I("unreadMsg"), {"msgCount", "INTEGER", "default 0"},
            T("adminids"), T("adminnames"));
MIREL_TABLE(kGroupMember, ID, T("groupID"), T("memberUserID"), T("memberID"), T("affiliation"),
            T("memberNick"), I("memberDesc"), T("memberface"), T("memberfaceURL"), T("status"),
            T("memberType"), I("getFaceErrFlag"));
MIREL_TABLE(kGroupMessage, ID, T("msgID"), T("msgSequence"), T("groupID"), T("memberUserID"), T("memberName"),
            T("msgTime"), I("msgType"), T("msgContent"), T("mediaIndex"), I("msgRecvFlag"),
            I("msgSendOrRecv"), I("msgStatus"));
MIREL_TABLE(kFeed, ID, T("feedID"), T("publishUserID"), T("publishUserName"), T("feedTime"), I("contenttype"),
            T("feedContent"), I("feedType"), T("originFeedID"), I("fwdCount"), I("cmntCount"), T("channel"),
            T("mediaIndex"));
MIREL_TABLE(kFeedComment, {"cmntID", "TEXT", "PRIMARY KEY"}, T("feedID"), T("feedUserID"), T("cmntTime"),
            I("cmntUsrID"), T("cmntUserName"), T("cmntDesc"), T("channel"));
MIREL_TABLE(kFeedMediaMap, T("mediaIndex"), T("mediaType"), T("mediaSize"), T("mediaFilepath"), T("mediaURL"),
            I("playTime"));
MIREL_TABLE(kGroupSysInfo, ID, T("groupID"), T("groupName"), T("memberUserID"), T("memberNick"), T("msgTime"),
            T("msgContent"));
MIREL_TABLE(kAuthorizeInfo, ID, T("msgTime"), T("msgContent"));
MIREL_TABLE(kAddrBookInfo, ID, T("contactID"), T("Email"), T("Mobile"), T("contactSysID"), T("contactUserID"),
            I("addfriendPrivacy"));
MIREL_TABLE(kMyApp, ID, T("appID"));
MIREL_TABLE(kGroupBusiness, ID, T("strGroupId"), T("strGroupName"), T("strRelationId"), T("strOwnerId"),
            T("strOrgName"), T("strHasSon"), T("strFatherId"), T("strNumber"), T("strUserType"),
            T("strRealMsisdn"), T("strSmArea"), T("strHeadUrl"), T("strExplain"), T("strIntrodu"),
            T("strMsgOption"), T("strOwnerNick"), T("strJId"), T("strAdminJIds"), T("strAdminNicks"),
            T("strPicPath"), T("strSpare"), T("nSpare"));
MIREL_TABLE(kSearchInfo, ID, T("searchTime"), T("userId"), T("userType"), T("name"), T("iconUrl"),
            T("iconPath"), T("signature"), T("spare1"), T("spare2"));

MIREL_TABLE(kAccount, ID, {"loginAccount", "TEXT", "unique"}, T("timestamp"), T("password"),
            {"autoLogin", "INTEGER", "NOT NULL DEFAULT 0"}, T("userSysID"), T("userID"), T("bindMobile"),
            T("bindEmail"), T("userFace"), T("userStatus"));
MIREL_TABLE(kSysAPPInfo, ID, T("appID"), T("Name"), I("Type"), T("Desc"), T("IconName"), T("IconURL"),
            T("AppURL"), T("UpdateTime"), T("SSO"));
MIREL_TABLE(kSysConfig, ID, {"key", "TEXT", "unique"}, T("value"));

#undef MIREL_TABLE
#undef I
#undef T
#undef ID

#define ENTRY(name, fields)                                   \
    {                                                         \
        name, fields, int(sizeof(fields) / sizeof(fields[0])) \
    }

const Table kUserTables[] = {
    ENTRY("ContactInfo", kContactInfo),
    ENTRY("UnAuthorizedContactInfo", kUnAuthorizedContactInfo),
    ENTRY("OtherContactInfo", kOtherContactInfo),
    ENTRY("ContactSection", kContactSection),
    ENTRY("ContactSectionMember", kContactSectionMember),
    ENTRY("SuggestFriendInfo", kSuggestFriendInfo),
    ENTRY("UserConfig", kUserConfig),
    ENTRY("message_record", kMessageRecord),
    ENTRY("MediaIndex", kMediaIndex),
    ENTRY("MessageSession", kMessageSession),
    ENTRY("FileTransport", kFileTransport),
    ENTRY("ShortMessage", kShortMessage),
    ENTRY("MultiSendMessage", kMultiSendMessage),
    ENTRY("GroupInfo", kGroupInfo),
    ENTRY("GroupMember", kGroupMember),
    ENTRY("GroupMessage", kGroupMessage),
    ENTRY("GroupNote", kGroupMessage),
    ENTRY("GroupMediaMap", kMediaIndex),
    ENTRY("feed", kFeed),
    ENTRY("feedComment", kFeedComment),
    ENTRY("feedMediaMap", kFeedMediaMap),
    ENTRY("GroupSysInfo", kGroupSysInfo),
    ENTRY("AuthorizeInfo", kAuthorizeInfo),
    ENTRY("AddrBookInfo", kAddrBookInfo),
    ENTRY("MyApp", kMyApp),
    ENTRY("GroupBusiness", kGroupBusiness),
    ENTRY("SearchInfo", kSearchInfo),
};

const Table kGlobalTables[] = {
    ENTRY("Account", kAccount),
    ENTRY("NewAccount", kAccount),
    ENTRY("SysAPPInfo", kSysAPPInfo),
    ENTRY("SysConfig", kSysConfig),
};

#undef ENTRY

QString TableText(const Table& table)
{
    QString text = QStringLiteral("<TABLE name=\"%1\">").arg(QLatin1String(table.name));
    for (int i = 0; i < table.count; ++i) {
        const Field& f = table.fields[i];
        text += QStringLiteral("<FIELD name=\"%1\" type=\"%2\" obligatory=\"%3\"></FIELD>")
                    .arg(QLatin1String(f.name), QLatin1String(f.type), QLatin1String(f.obligatory));
    }
    text += QLatin1String("</TABLE>");
    return text;
}

template <size_t N>
QString DatabaseText(const char* version, const char* name, const Table (&tables)[N], const char* afterTag)
{
    QString text = QStringLiteral("<DATABASE version=\"%1\" name=\"%2\">%3")
                       .arg(QLatin1String(version), QLatin1String(name), QLatin1String(afterTag));
    for (const Table& table : tables)
        text += TableText(table);
    text += QLatin1String("</DATABASE>");
    return text;
}

}  // namespace

const QString userDBVersion = QStringLiteral("2.00.026");
const QString globalDBVersion = QStringLiteral("2.00.002");
const QString globalDBSchema = DatabaseText("2.00.002", "globaldb", kGlobalTables, "");
const DBIndexDecl userDBIndexes[] = {
    {"_byFriendTime", "message_record", "friendUserID,msgTime,msgSendOrRecv"},
    {"_byFriendStatus", "message_record", "friendUserID,msgStatus"},
    {"_byMsgID", "message_record", "msgID"},
    {"_byIndex", "MediaIndex", "mediaIndex"},
    {"_bySysID", "ContactInfo", "sysID"},
    // Each friend's profile saved at login looks for a stranger row of the same user first.
    {"_byUserID", "ContactInfo", "userID,friendtype"},
    {"_byGroupMember", "GroupMember", "groupID,memberUserID"},
    {"_byGroupId", "GroupBusiness", "strGroupId"},
    {"_byFeedID", "feed", "feedID"},
};
const int userDBIndexCount = int(sizeof(userDBIndexes) / sizeof(userDBIndexes[0]));
const char miscTableSql[] = "create table misc(key TEXT,Value TEXT)";

QString userDBSchema()
{
    return DatabaseText("2.00.026", "user", kUserTables, " ");
}
