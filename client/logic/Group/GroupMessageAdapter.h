// One group message between the program and the group service: the send command (433), the send
// result (443 and 4130, event 0x5015) and a message received in a group (4131, event 0x5016). The
// document itself is written and read by the message logic's one coder of it
// (client/logic/Message/GroupMessageDocument.h), which the message manager uses too.
#pragma once

#include "client/logic/Group/GroupAdapter.h"
#include "client/logic/Message/GroupMessageDocument.h"

#include <QtCore/QMetaType>

struct GroupMessageAdapter : GroupAdapter
{
    GroupMessageAdapter() = default;
    GroupMessageAdapter(const GroupMessageAdapter&) = default;
    GroupMessageAdapter& operator=(const GroupMessageAdapter&) = default;

    CXML coder() const override;
    void parser(CXML* document) override;

    CGroupMemberDetail m_sender;  // its user id and nick
    QString m_strGroupID;
    QString m_strPrivateRecipient;  // a member's user id for a private message
    QString m_strMessageID;
    QString m_strType;  // "im-gp-public", "im-gp-private" or "im-gp-locshare"
    QString m_strBody;
    QString m_strHtml;
    GroupMediaInfo m_audio;
    GroupMediaInfo m_image;
    GroupMediaInfo m_video;
    GroupLocationInfo m_location;
    GroupEmojiInfo m_emoji;
    QString m_strDelayStamp;
};

Q_DECLARE_METATYPE(GroupMessageAdapter)
