/*
 * Works out a message's direction, peer, session and media paths from its fields and three texts
 * shared by all messages. The direction is not stored in the message: it follows from comparing
 * the sender's user id with the shared own id. SetMyID therefore has to run before the peer,
 * direction or session is asked for, and SetUserDataRoot as well before a media path is. Changing
 * the own id changes these answers for messages that exist already.
 */
#include "client/logic/Message/CMessage.h"

#include "client/core/ClientConfig.h"
#include "client/core/DirectoryLayout.h"
#include "client/logic/Message/MessageEnvironment.h"

#include <QtCore/QDir>

namespace {

// The texts every message shares; GUI thread only, like the messages' store calls.
struct SharedTexts
{
    QString myId;
    QString userDataRoot;
    QString dbOwner;
};

// Built at the first call, so no other static object's construction order matters.
SharedTexts& Shared()
{
    static SharedTexts texts;
    return texts;
}

// The own folder `name` below the user data root, created when missing; empty without a usable
// own id or root.
QString OwnMediaFolder(const char* name)
{
    const SharedTexts& shared = Shared();
    // The own id becomes a folder name in the path below, so one that is not a single folder name
    // yields no folder at all.
    if (shared.userDataRoot.isEmpty() || !IsSingleFolderName(shared.myId))
        return QString();
    QString root = shared.userDataRoot;
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // Root "/data", own id "1001" and name "Image" give "/data/Users/1001/Image/". The closing
    // separator lets callers append a file name directly.
    const QString folder = root + QStringLiteral("Users/") + shared.myId + QLatin1Char('/') +
                           QLatin1String(name) + QLatin1Char('/');
    // The result of mkpath is not looked at: the path is returned even when the folder could not
    // be made.
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    return folder;
}

}  // namespace

QString CMessageIndex::ToString() const
{
    // The three texts go in with one arg call, so a "%" followed by a digit in one of them is not
    // taken for a place marker.
    return QStringLiteral("m_eType=%1, m_fromMessagePartner=%2, m_toMessagePartner=%3, m_strMsgID=%4,")
        .arg(m_eType)
        .arg(m_fromMessagePartner.ToString(), m_toMessagePartner.ToString(), m_strMsgID);
}

CMessageIndex MakeOneToOneMessageIndex(const QString& msgId, const QString& peerUserId)
{
    // Only the id, kind and peer id are filled. Both message partners stay at their defaults, so
    // the key does not tell who sent the message.
    CMessageIndex index;
    index.m_strMsgID = msgId;
    index.m_eType = MessageKind_OneToOne;
    index.m_strPeerUserID = peerUserId;
    return index;
}

CMessageIndex MakeGroupMessageIndex(const QString& msgId, const QString& groupId)
{
    CMessageIndex index;
    index.m_strMsgID = msgId;
    index.m_eType = MessageKind_Group;
    index.m_strPeerGroupID = groupId;
    return index;
}

QString CMessage::GetPeerUserID() const
{
    // With own id "1001", a message from "2002" to "1001" gives "2002", and so does one from
    // "1001" to "2002". A message to oneself gives the own id.
    const QString sender = m_fromMessagePartner.GetUserID();
    if (sender != GetMyID())
        return sender;
    return m_toMessagePartner.GetUserID();
}

QString CMessage::GetPeerGroupID() const
{
    if (m_fromMessagePartner.GetUserID() != GetMyID())
        return m_fromMessagePartner.GetGroupID();
    return m_toMessagePartner.GetGroupID();
}

int CMessage::GetSendOrRecv() const
{
    // The same codes go into the rows' msgSendOrRecv, and ConvertFromDB reads them back.
    return m_fromMessagePartner.GetUserID() == GetMyID() ? 1 : 2;
}

bool CMessage::IsMediaMessage() const
{
    // Judged by the medium's type, not by the message kind m_eType.
    const int type = m_multiMediaInfo.m_eType;
    return type == MultiMedia_Image || type == MultiMedia_Audio || type == MultiMedia_Video ||
           type == MultiMedia_Location;
}

bool CMessage::IsPlainImType() const
{
    return m_strMsgType != QLatin1String("chat") && m_strMsgType != QLatin1String("im-usage") &&
           m_strMsgType != QLatin1String("im-locshare") && m_strMsgType != QLatin1String("im-recommend");
}

QString CMessage::GetImageFolder()
{
    return OwnMediaFolder("Image");
}

QString CMessage::GetVideoFolder()
{
    return OwnMediaFolder("Video");
}

QString CMessage::GetAudioFolder()
{
    return OwnMediaFolder("Audio");
}

QString CMessage::GetMsgMultiMediaFilePath(const CMultiMediaInfo& media)
{
    QString folder;
    switch (media.m_eType) {
        case MultiMedia_Image:
            folder = GetImageFolder();
            break;
        case MultiMedia_Audio:
            folder = GetAudioFolder();
            break;
        case MultiMedia_Video:
            folder = GetVideoFolder();
            break;
        default:
            return QString();
    }
    // Without this check the bare file name would be returned and taken as relative to the working
    // directory.
    if (folder.isEmpty())
        return QString();
    // An empty m_strUUID gives the folder itself, so callers that need a file test the UUID as
    // well.
    return folder + media.m_strUUID;
}

int CMessage::GetSessionID(int& sessionType, QString& sessionId) const
{
    switch (m_eType) {
        case MessageKind_OneToOne:
            sessionType = 1;
            sessionId = GetPeerUserID();
            return 0;
        case MessageKind_Stranger:
            // A separate type keeps a stranger's session apart from a one-to-one session with the
            // same peer id.
            sessionType = 9;
            sessionId = GetPeerUserID();
            return 0;
        case MessageKind_Group:
            sessionType = 2;
            sessionId = GetPeerGroupID();
            return 0;
        case MessageKind_OneToMore: {
            sessionType = 3;
            // The session id is the whole receiver list without the domain: "a@x,b@x" with the
            // suffix "@x" becomes "a,b". The same receivers in another order make a different
            // session id.
            QString receivers = m_receiverList.GetReceiversIDList();
            const QString suffix = GetZorvclientXmppDomain();
            if (!suffix.isEmpty())
                receivers.remove(suffix);
            sessionId = receivers;
            return 0;
        }
        case MessageKind_GroupNoSession:
            // The outputs stay untouched here too, so a caller that presets them can recognise the
            // missing session from an empty id.
            return -1;
        default:
            return 0;
    }
}

void CMessage::SetMyID(const QString& id)
{
    Shared().myId = id;
}

void CMessage::SetUserDataRoot(const QString& root)
{
    Shared().userDataRoot = root;
}

void CMessage::SetDBOwner(const QString& owner)
{
    Shared().dbOwner = owner;
}

QString CMessage::GetMyID()
{
    return Shared().myId;
}

QString CMessage::GetUserDataRoot()
{
    return Shared().userDataRoot;
}

QString CMessage::GetDBOwner()
{
    return Shared().dbOwner;
}

QString CMessage::ToString() const
{
    return CMessageIndex::ToString() +
           QStringLiteral("m_strTime=%1, m_strSeqID=%2, m_iMsgContentType=%3, m_strBody=%4, m_iStatus=%5,")
               .arg(m_strTime, m_strSeqID)
               .arg(m_iMsgContentType)
               .arg(m_strBody)
               .arg(m_iStatus) +
           m_multiMediaInfo.ToString();
}

void RegisterMessageMetaTypes()
{
    qRegisterMetaType<CMessage>("CMessage");
    qRegisterMetaType<CMessageIndex>("CMessageIndex");
}
