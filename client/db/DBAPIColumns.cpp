// The standard column list of each table: the order in which the stores pass and read the values of
// a row. The lists are not the schema: they leave out `_ID` (and some further columns) and several
// have an order of their own.
#include "client/db/DBAPI.h"

#include "client/db/DbLog.h"

namespace {

struct ColumnList
{
    int id;
    const char* const* names;
};

#define MIREL_COLUMNS(name, ...) const char* const name[] = {__VA_ARGS__, nullptr}

MIREL_COLUMNS(kAccountColumns, "loginAccount", "timestamp", "password", "autoLogin", "userSysID", "userID",
              "userStatus", "bindMobile", "bindEmail", "userFace");
MIREL_COLUMNS(kContactInfoColumns, "sysID", "friendtype", "userID", "userName", "middleName", "lastName",
              "face", "faceURL", "nickName", "primaryMobile", "email", "signature", "memoEmail", "memoPhone",
              "memoName", "homeLocation", "friendPrivacy", "autoConfirmFriend", "ToBeBindPrimaryMobile",
              "ToBeBindEmail", "level", "lastUpdate", "searchPrivacy", "getFaceErrFlag", "blackMark");
MIREL_COLUMNS(kMediaColumns, "mediaIndex", "mediaType", "mediacontent", "mediaremark", "mediaSize",
              "mediatmpsize", "mediaFilepath", "mediaURL", "playTime");
MIREL_COLUMNS(kMessageRecordColumns, "msgID", "msgSequence", "friendUserID", "msgSendOrRecv", "msgTime",
              "msgStatus", "msgType", "msgContent", "mediaIndex");
MIREL_COLUMNS(kFeedCommentColumns, "cmntID", "feedID", "feedUserID", "cmntTime", "cmntUsrID", "cmntUserName",
              "cmntDesc", "channel");
MIREL_COLUMNS(kFeedMediaMapColumns, "mediaIndex", "mediaType", "mediaSize", "mediaFilepath", "mediaURL",
              "playTime");
MIREL_COLUMNS(kGroupInfoColumns, "groupID", "groupName", "groupDesc", "face", "faceURL", "groupLabel",
              "chattype", "groupSort", "groupType", "groupbulletin", "ownerUserID", "maxMembers",
              "lastUpdate", "delFlag", "recvPolicy", "affiliation", "proceeding", "ownernick", "ownerface",
              "getFaceErrFlag", "unreadmsg", "msgCount", "creatTime", "groupNo", "myType", "adminids",
              "adminnames");
MIREL_COLUMNS(kGroupMemberColumns, "groupID", "memberUserID", "memberID", "affiliation", "memberNick",
              "memberDesc", "memberface", "memberfaceURL", "status", "getFaceErrFlag", "memberType");
MIREL_COLUMNS(kGroupMessageColumns, "msgID", "msgSequence", "groupID", "memberUserID", "msgTime", "msgType",
              "msgContent", "mediaIndex", "memberName", "msgRecvFlag", "msgSendOrRecv", "msgStatus");
MIREL_COLUMNS(kUnAuthorizedColumns, "friendSysID", "friendUserID", "userName", "middleName", "lastName",
              "face", "faceURL", "nickName", "signature");
MIREL_COLUMNS(kSuggestFriendColumns, "Type", "value", "suggestSysID", "suggestUserID", "nickName", "face",
              "faceURL", "signature", "onlineFlag", "homeLocation", "addfriendPrivacy", "UserIDs");
MIREL_COLUMNS(kMessageSessionColumns, "msgID", "IDType", "groupID", "sessionID", "msgTime", "msgType",
              "msgContent", "mediaIndex", "unreadmsg", "receiversname");
MIREL_COLUMNS(kFileTransportColumns, "friendUserID", "sendName", "fileSize", "fileDate", "fileHash",
              "localPath", "localName", "recvFileSize");
MIREL_COLUMNS(kKeyValueColumns, "key", "value");
MIREL_COLUMNS(kGroupSysInfoColumns, "groupID", "groupName", "memberUserID", "memberNick", "msgTime",
              "msgContent");
MIREL_COLUMNS(kAuthorizeInfoColumns, "msgTime", "msgContent");
MIREL_COLUMNS(kOtherContactColumns, "friendSysID", "friendUserID", "userName", "middleName", "lastName",
              "face", "faceURL", "nickName", "signature", "Type", "value", "onlineFlag", "homeLocation",
              "addfriendPrivacy", "friendShip", "UserIDs", "addFriendTime", "Mobile", "email", "reasoncode",
              "status");
MIREL_COLUMNS(kShortMessageColumns, "msgID", "msgSequence", "recvMSISDN", "msgSendOrRecv", "msgTime",
              "msgStatus", "msgContent");
MIREL_COLUMNS(kPublicLoginColumns, "loginAccount", "loginPassword", "isAutoLogin", "loginTime",
              "loginStatues");
MIREL_COLUMNS(kOldMessageColumns, "messageID", "msg_account", "type", "status", "content", "time",
              "SendOrReceive", "isread", "isPicture", "pictureUrl");
MIREL_COLUMNS(kOldShortMessageColumns, "messageID", "mobileNum", "type", "status", "content", "time",
              "SendOrReceive", "isread");
MIREL_COLUMNS(kOldGroupMessageColumns, "messageID", "groupID", "userID", "type", "content", "time",
              "isPicture", "pictureUrl");
MIREL_COLUMNS(kSysAPPInfoColumns, "appID", "Name", "Type", "Desc", "IconName", "IconURL", "AppURL",
              "UpdateTime", "SSO");
MIREL_COLUMNS(kMultiSendColumns, "recvAddresslist", "msgID", "msgSequence", "msgTime", "msgContent",
              "msgStatus", "mediaIndex", "receiversname");
MIREL_COLUMNS(kMyAppColumns, "appID");
MIREL_COLUMNS(kAddrBookColumns, "contactID", "email", "Mobile", "contactSysID", "contactUserID",
              "addfriendPrivacy");
MIREL_COLUMNS(kGroupBusinessColumns, "strGroupId", "strGroupName", "strRelationId", "strOwnerId",
              "strOrgName", "strHasSon", "strFatherId", "strNumber", "strUserType", "strRealMsisdn",
              "strSmArea", "strHeadUrl", "strExplain", "strIntrodu", "strMsgOption", "strOwnerNick", "strJId",
              "strAdminJIds", "strAdminNicks", "strPicPath", "strSpare", "nSpare");
MIREL_COLUMNS(kSearchInfoColumns, "searchTime", "userId", "userType", "name", "iconUrl", "iconPath",
              "signature", "spare1", "spare2");

#undef MIREL_COLUMNS

const ColumnList kLists[] = {
    {kTableAccount, kAccountColumns},
    {kTableNewAccount, kAccountColumns},
    {kTableContactInfo, kContactInfoColumns},
    {kTableMediaIndex, kMediaColumns},
    {kTableMessageRecord, kMessageRecordColumns},
    {kTableFeedComment, kFeedCommentColumns},
    {kTableFeedMediaMap, kFeedMediaMapColumns},
    {kTableGroupInfo, kGroupInfoColumns},
    {kTableGroupMember, kGroupMemberColumns},
    {kTableGroupMessage, kGroupMessageColumns},
    {kTableGroupNote, kGroupMessageColumns},
    {kTableGroupMediaMap, kMediaColumns},
    {kTableUnAuthorizedContactInfo, kUnAuthorizedColumns},
    {kTableSuggestFriendInfo, kSuggestFriendColumns},
    {kTableMessageSession, kMessageSessionColumns},
    {kTableFileTransport, kFileTransportColumns},
    {kTableKeyValue, kKeyValueColumns},
    {kTableSysConfig, kKeyValueColumns},
    {kTableMisc, kKeyValueColumns},
    {kTableGroupSysInfo, kGroupSysInfoColumns},
    {kTableAuthorizeInfo, kAuthorizeInfoColumns},
    {kTableOtherContactInfo, kOtherContactColumns},
    {kTableShortMessage, kShortMessageColumns},
    {kTablePublicLoginAccount, kPublicLoginColumns},
    {kTableOldMessage, kOldMessageColumns},
    {kTableOldShortMessage, kOldShortMessageColumns},
    {kTableOldGroupMessage, kOldGroupMessageColumns},
    {kTableSysAPPInfo, kSysAPPInfoColumns},
    {kTableMultiSendMessage, kMultiSendColumns},
    {kTableMyApp, kMyAppColumns},
    {kTableAddrBookInfo, kAddrBookColumns},
    {kTableGroupBusiness, kGroupBusinessColumns},
    {kTableSearchInfo, kSearchInfoColumns},
};

}  // namespace

void DBAPI::generateColumn(int tableId, QStringList& columns)
{
    DB_TRACE("DBAPI::generateColumn");
    for (const ColumnList& list : kLists) {
        if (list.id != tableId)
            continue;
        for (const char* const* name = list.names; *name; ++name)
            columns.append(QLatin1String(*name));
        return;
    }
}
