// The reference a chat window hands over when the user shares one of its messages: three fields
// joined by ";;;" (the message id, a field not used here, and the peer id of a one-to-one chat or
// the group id of a group chat), with the origin naming where the share came from.
#pragma once

#include "client/logic/Message/CMessage.h"

#include <QtCore/QString>

struct ShareTarget
{
    // False when the origin is none of the known ones or the reference has fewer than three
    // fields; the index is then empty.
    bool known = false;
    bool group = false;
    CMessageIndex index;
};

// Origins: "chatDlg_shareToFriend", "grpChatDlg_shareToFriend" (to friends) and
// "chatDlg_shareToBroadcast", "grpChatDlg_shareToBroadcast" (to the broadcast). toBroadcast picks
// which pair is accepted.
ShareTarget ParseShareReference(const QString& ref, const QString& origin, bool toBroadcast);
