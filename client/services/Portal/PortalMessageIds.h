// Message ids of the portal requests; a request and its result event share the id.
#pragma once

#include <QtCore/QtGlobal>

enum PortalMessageId : qint32 {
    kMsgPortalInviteUser = 0xA001,
    kMsgPortalModifyPwd = 0xA002,
    kMsgPortalGetBindIdentity = 0xA003,
    kMsgPortalBindUser = 0xA004,
    kMsgPortalCancelBind = 0xA005,
    kMsgPortalQueryRNSMSSection = 0xA006,
    kMsgPortalGetOwnerRootGroup = 0xA007,
    kMsgPortalGetRelationalGroupInfo = 0xA008,
    kMsgPortalJoinToGroup = 0xA009,
    kMsgPortalSendNoticeToGroups = 0xA00A,
    kMsgPortalGetGroupAllTree = 0xA00B,
    kMsgPortalGetGroupTreeMember = 0xA00C,
    kMsgPortalGetGroupTreeMemberByPage = 0xA00D,
};

// Every portal result event carries this sequence id, whatever the request's was.
constexpr qint32 kPortalResultSeqId = 1001;
