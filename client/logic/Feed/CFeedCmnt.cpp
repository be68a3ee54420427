/*
 * Fills a comment from a server list entry, from the answer to a comment just sent or from a
 * database row, and writes it back as a row. The sources differ mainly in where the time and the
 * writer's name come from.
 */
#include "client/logic/Feed/CFeedCmnt.h"

#include "client/api/FeedData.h"
#include "client/core/KovTextFunctions.h"
#include "client/db/DBBroadcast.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Login/CUser.h"

int CFeedCmnt::ConvertFrom(const FeedCommentEntry& entry)
{
    feedID = entry.m_strObjId;
    cmntID = entry.m_strCmntId;
    feedUserID = entry.m_strObjUsr;
    cmntTime = entry.m_strCmntTime;
    cmntUsrID = entry.m_strCmntUsr;
    cmntDesc = entry.m_strText;
    // Text that is not a number gives channel 0.
    channel = entry.m_strChannel.toInt();
    // Needs cmntUsrID, so it comes after that assignment.
    cmntUserName = CFeedMgr::GetDisplayName(cmntUsrID, entry.m_strNickName);
    return 0;
}

// The answer itself brings only the new comment id; feed, users and text come from the request
// kept inside it.
int CFeedCmnt::ConvertFrom(const FeedSendFeedCommentResponse& answer)
{
    cmntID = answer.m_strCmntId;
    feedID = answer.m_request.m_strFeedId;
    feedUserID = answer.m_request.m_strSndUsr;
    cmntTime = GetCurrentTimeString();
    cmntUsrID = answer.m_request.m_strAccount;
    cmntDesc = answer.m_request.m_strText;
    channel = 6;
    cmntUserName = CUser::GetInstance()->GetShowName();
    return 0;
}

int CFeedCmnt::ConvertFrom(const FeedCommentRecord& row)
{
    cmntID = row.cmntID;
    feedID = row.feedID;
    feedUserID = row.feedUserID;
    cmntTime = row.cmntTime;
    cmntUserName = row.cmntUserName;
    cmntUsrID = row.cmntUsrID;
    cmntDesc = row.cmntDesc;
    channel = row.channel.toInt();
    return 0;
}

int CFeedCmnt::ConvertTo(FeedCommentRecord& row) const
{
    row.cmntID = cmntID;
    row.feedID = feedID;
    row.feedUserID = feedUserID;
    row.cmntTime = cmntTime;
    row.cmntUserName = cmntUserName;
    row.cmntUsrID = cmntUsrID;
    row.cmntDesc = cmntDesc;
    row.channel = QString::number(channel);
    return 0;
}

int CFeedCmnt::SaveToDB() const
{
    if (cmntID.isEmpty() || feedID.isEmpty())
        return -1;
    // Removing the old row first keeps a comment that is fetched and saved again from being stored
    // twice.
    DBBroadcast::DB_MSG_DeleteSingleFeedComment(QString(), cmntID, feedID);
    FeedCommentRecord row;
    ConvertTo(row);
    DBBroadcast::DB_MSG_SaveSingleFeedComment(QString(), row);
    return 0;
}
