// Message ids of the address-book requests; a request and its result share the id.
#pragma once

#include <QtCore/QtGlobal>

enum CABMessageId : qint32 {
    kMsgCABGetContactLists = 0x2001,
    kMsgCABGetFriendDetails = 0x2002,
    kMsgCABGetFriendInfoByUserID = 0x2003,
    kMsgCABSearchUsers = 0x2004,
    kMsgCABRequestAddrBook = 0x2006,
    kMsgCABRequestAddrBookUserID = 0x2007,
    kMsgCABRequestSuggest = 0x2008,
    kMsgCABUpdateSelfInfo = 0x2009,
    kMsgCABGetSelfInfo = 0x200A,
    kMsgCABCreateContactList = 0x200B,
    kMsgCABUpdateContactList = 0x200C,
    kMsgCABDeleteContactList = 0x200D,
    kMsgCABEditFriendInfo = 0x200E,
    kMsgCABMove2ContactList = 0x200F,
    kMsgCABSetPersonalAvatar = 0x2010,
    kMsgCABGetFriendRemarkInfo = 0x2011,
    kMsgCABGetPersonalAvatar = 0x2012,
    kMsgCABGetMyAppInfo = 0x2014,
    kMsgCABGetSysAppInfo = 0x2015,
    kMsgCABAddApp = 0x2016,
    kMsgCABDeleteApp = 0x2017,
    kMsgCABGetOthersFace = 0x2018,
};

// The sequence id of every avatar request and of every avatar answer.
constexpr qint32 kCABOthersFaceRequestSeq = 1000;
constexpr qint32 kCABOthersFaceAnswerSeq = 1001;
