/*
 * Picks what a friend's summary shows: memo name before nickname before user id, and the default
 * head picture without a face path.
 */
#include "client/logic/Notify/NoticeRecords.h"

#include "client/logic/Notify/NoticeEnvironment.h"

QString CFriendSummary::GetShowName() const
{
    if (!m_strMemoName.isEmpty())
        return m_strMemoName;
    if (!m_strNickName.isEmpty())
        return m_strNickName;
    return m_strUserID;
}

QString CFriendSummary::GetFacePath() const
{
    return m_strFacePath.isEmpty() ? NoticeEnvironment::DefaultHeadPath() : m_strFacePath;
}
