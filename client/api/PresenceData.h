// The main program's side of the presence service's documents (root "ps"): the show words of the
// protocol and the program's codes for them, the presence record, and its writer and reader.
//
// Every member crosses as UTF-8 (the documents between the program and its components are UTF-8).
#pragma once

#include <QtCore/QString>

#include <memory>

class CXML;

enum PresenceShow {
    PRESENCE_SHOW_NONE = 0,
    PRESENCE_SHOW_AWAY = 1,
    PRESENCE_SHOW_CHAT = 2,
    PRESENCE_SHOW_DND = 3,
    PRESENCE_SHOW_BUSY = 4,
    PRESENCE_SHOW_XA = 5,
    PRESENCE_SHOW_INVISIBLE = 6,
    PRESENCE_SHOW_ONLINE = 7,
    PRESENCE_SHOW_OFFLINE = 8,
    PRESENCE_SHOW_HIBERNATE = 9,
    PRESENCE_SHOW_SMS_ONLINE = 10,
};

// The word of a code, or the empty text.
QString PresenceShowToString(int show);
// The code of a word (exact letter case), or 0; "SMS_online" has no code to come back to.
int PresenceShowFromString(const QString& word);

// Every text starts null (not merely empty): the writer leaves out what is null.
struct PresenceInfo
{
    QString m_strFrom;
    QString m_strTo;
    QString m_strShow;
    QString m_strStatus;
    QString m_strPriority;
    QString m_strDeviceType;
    QString m_strDeviceAudio;
    QString m_strDeviceVideo;
    QString m_strNick;
    QString m_strLogo;
    QString m_strSign;
    QString m_strReason;
    int m_subscriptionType = -1;  // 0 refuse, 1 accept, -1 neither
    QString m_strVoipAudio;
};

// A new document with the root "ps" for the record.
std::unique_ptr<CXML> PresenceInfoToXml(const PresenceInfo& info);
// The record of a "ps" document; every lookup starts from the root, so none depends on another.
std::unique_ptr<PresenceInfo> PresenceInfoFromXml(CXML* document);
