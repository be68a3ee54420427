// The main program's side of chatlink's presence service: the five commands that publish the user's
// presence, go unavailable, ask for, answer and end a friendship (201 to 205), the callbacks that
// turn the service's notifications into events 0x3006 to 0x300C (sequence id 1000), and the records
// that carry presence and friend requests between the commands, the events and the friend manager.
//
// A record's texts start null; an assigned text, even an empty one, is set and written.
#pragma once

#include <QtCore/QString>

#include <memory>

class CXML;

enum {
    PS_EVENT_FRIEND_STATUS = 0x3006,
    PS_EVENT_ADD_FRIEND = 0x3007,
    PS_EVENT_ADD_RESPONSE = 0x3008,
    PS_EVENT_AUTH_REQUEST = 0x3009,
    PS_EVENT_CONFIRM_RESPONSE = 0x300A,
    PS_EVENT_DEL_FRIEND = 0x300B,
    PS_EVENT_DEL_RESPONSE = 0x300C,
};

// Own presence to publish (201).
struct PSPresenceInfo
{
    int m_iShow = 0;  // a PresenceShow code
    QString m_strStatus;
    QString m_strPriority;
    QString m_strNick;
    QString m_strLogo;
    QString m_strSign;
    QString m_strDeviceType;
    QString m_strDeviceAudio;
    QString m_strDeviceVideo;

    std::unique_ptr<CXML> coder() const;
};

// A friend request to send (203), or one received (event 0x3007).
struct PSAddFriendRequest
{
    QString m_strFrom;
    QString m_strTo;
    QString m_strNick;
    QString m_strLogo;
    QString m_strReason;

    std::unique_ptr<CXML> coder() const;
    bool parser(CXML* document);
};

// The end of a friendship (205), or one received (event 0x300B).
struct PSDelFriendRequest
{
    QString m_strFrom;
    QString m_strTo;

    std::unique_ptr<CXML> coder() const;
    bool parser(CXML* document);
};

// The answer to a friend request (204), or a peer's answer (event 0x3009).
struct PSAuthFriendRequest
{
    QString m_strFrom;
    QString m_strTo;
    qint16 m_agree = -1;  // -1 unset, 0 refuse, 1 accept
    QString m_strOccasion;

    std::unique_ptr<CXML> coder() const;
    bool parser(CXML* document);
};

// A friend's presence (event 0x3006).
struct PSFriendStatus
{
    QString m_strFrom;
    int m_iShow = 0;
    QString m_strStatus;
    QString m_strPriority;
    QString m_strNick;
    QString m_strLogo;
    QString m_strSign;
    QString m_strDeviceType;
    QString m_strDeviceAudio;
    QString m_strDeviceVideo;

    bool parser(CXML* document);
};

// The result of one of this user's friend commands (events 0x3008, 0x300A, 0x300C).
struct PSOperateResult
{
    QString m_strFrom;
    QString m_strTo;
    int m_iErrorCode = 0;
    QString m_strErrorReason;

    bool parser(CXML* document);
};

// The value of "/ps/ret"; -1 without one.
int DecodePsCxmlReturnCode(CXML* output);

// The commands answer 0 when the service's "ret" is 0, else -1. The leading sequence number is the
// caller's and is not sent.
extern "C" {
int PS_PublishPresence(int seq, const PSPresenceInfo& info);
int PS_Unavailable();
int PS_AddFriend(int seq, const PSAddFriendRequest& request);
int PS_AuthToFriend(int seq, const PSAuthFriendRequest& request);
int PS_DelFriend(int seq, const PSDelFriendRequest& request);
}

namespace PSCALLBACK {

int FriendStatus_Ntf(const char* componentId, int notifyId, CXML* document);
// Marks the document as a presence of type "unavailable" before posting it as 0x3006.
int Unavailable_Ntf(const char* componentId, int notifyId, CXML* document);
int AddFriend_Ntf(const char* componentId, int notifyId, CXML* document);
int AddRespones_Ntf(const char* componentId, int notifyId, CXML* document);
// 4100 (accepted) and 4101 (refused): the root gets type "subscribed" or "unsubscribed".
int AuthRequest_Ntf(const char* componentId, int notifyId, CXML* document);
int ConfirmRespones_Ntf(const char* componentId, int notifyId, CXML* document);
int DelRespones_Ntf(const char* componentId, int notifyId, CXML* document);
int DelFriend_Ntf(const char* componentId, int notifyId, CXML* document);

}  // namespace PSCALLBACK
