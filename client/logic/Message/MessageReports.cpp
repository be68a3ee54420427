// Send results and receipts of the message manager: stored statuses from the component's send
// results and the peers' delivery and read reports, the reports sent for received messages (held
// back while the own presence is invisible), the look-ups of stored messages and the resend.
#include "client/api/MessageApi.h"
#include "client/api/SentMessageIds.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBMessage.h"
#include "client/logic/Message/GroupMessageDocument.h"
#include "client/logic/Message/MessageEnvironment.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Message/MessageManagerServices.h"
#include "client/logic/Message/MessageQueue.h"
#include "xml/CXML.h"

#include <algorithm>

namespace {

// The receipts held back for one peer while the own presence is invisible.
constexpr int kMaxHeldReportsPerPeer = 500;

// Cuts at the first "@": "123@host/x" gives "123", a text without "@" comes back whole, and one
// that begins with "@" gives an empty string.
QString ReportUserPart(const QString& text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    return at < 0 ? text : text.left(at);
}

QString WithClientSuffix(const QString& address)
{
    // The test is "contains", not "ends with", so an address with something after the domain is
    // left alone and the suffix is not added twice.
    const QString suffix = GetZorvclientXmppDomain();
    return address.contains(suffix) ? address : address + suffix;
}

}  // namespace

// Turns a send result into a stored status plus a signal. It returns -1 for an empty sender or for
// an error on a stored message, and 0 otherwise, also when the id matches no stored message. The
// signal goes out only if the row was found and updated.
int CMessageMgr::CallBack_SendMessage(const MessageSendMessageResponse& response)
{
    if (response.m_strFrom.isEmpty())
        return -1;
    const QString peer = ReportUserPart(response.m_strFrom);
    // A multicast result ends with 0 further down, before the error code is looked at, so it
    // changes no stored status here.
    const bool multicast = peer == GetMulticatJID();
    QString localId;
    // The response carries the id used on the wire. The message tables are keyed by a local id, so
    // it is translated within this peer's conversation first.
    if (!peer.isEmpty() && !response.m_strId.isEmpty())
        localId =
            multicast ? response.m_strId : DBMessage::DB_MSG_GetMsgMsgID(m_strOwner, peer, response.m_strId);
    if (localId.isEmpty() || multicast)
        return 0;
    CMessage message;
    // The code is compared as text: exactly "0" is success, and anything else, an empty code
    // included, marks the message failed.
    if (response.m_strErrorCode != QLatin1String("0")) {
        if (UpdateStoredStatus(peer, localId, MessageStatus_Failed, message) == 0)
            emit Signal_MessageStatus(message, MessageStatus_Failed);
        return -1;
    }
    if (UpdateStoredStatus(peer, localId, MessageStatus_Sent, message) == 0)
        emit Signal_MessageStatus(message, MessageStatus_Sent);
    return 0;
}

// Loads one row of the peer's conversation, gives it the new status and writes it back. `out` is
// filled only when 0 is returned, so callers must not signal it after -1.
int CMessageMgr::UpdateStoredStatus(const QString& peer, const QString& msgId, int status, CMessage& out)
{
    MessageRecordRow row;
    DBMessage::DB_MSG_GetSingleMsgRecord(m_strOwner, peer, msgId, row);
    // The look-up's own result is not used; a row whose msgID stayed empty means that nothing was
    // found.
    if (row.msgID.isEmpty())
        return -1;
    out.ConvertFromDB(row);
    // Must follow the conversion, which fills in the status the row had before.
    out.m_iStatus = status;
    out.UpdateToMsgDB();
    return 0;
}

// Handles failures of public group messages only; other documents and successes return 0 without
// any effect. A failure is announced twice, once as a group response and once as a message status,
// and returns -1 whether or not a stored row was found.
int CMessageMgr::CallBack_GroupMessage(CXML& document)
{
    GroupMessageFields result;
    ReadGroupMessageDocument(document, result);
    if (result.type != QLatin1String("im-gp-public"))
        return 0;
    if (result.errorCode == 0)
        return 0;
    RCS_LOG(1, "CMessageMgr::CallBack_GroupMessage",
            "Send Group Public Message failed! ErroeCode:%d, ErrorReason:%s", result.errorCode,
            result.errorReason.toUtf8().constData());
    emit Response_GroupMessage(result.groupId, result.errorCode, result.errorReason);
    // Built from the answer alone at first, so that the status signal still names the group,
    // sequence and time when no stored row turns up.
    CMessage message;
    message.m_fromMessagePartner = CMessagePartner(CMessage::GetMyID(), Partner_User);
    message.m_toMessagePartner = CMessagePartner(QString(), Partner_Group, result.groupId);
    message.m_eType = MessageKind_Group;
    message.m_strSeqID = result.id;
    message.m_strTime = result.time;
    message.m_iStatus = MessageStatus_Failed;
    // The failed message is looked up in the group's own table (by its sequence), where it was
    // stored, and marked failed there.
    if (!result.id.isEmpty())
        message.m_strMsgID = DBMessage::DB_MSG_GetGroupMsgID(m_strOwner, result.groupId, result.id);
    if (!message.m_strMsgID.isEmpty()) {
        GroupMsgRecord row;
        DBMessage::DB_MSG_GetSingleGroupMsgRecord(m_strOwner, result.groupId, message.m_strMsgID, row);
        if (!row.msgID.isEmpty()) {
            // The conversion replaces the provisional fields with the stored ones, including the
            // old status, which is why the failed status is set again right after it.
            message.ConvertFromDB(row);
            message.m_iStatus = MessageStatus_Failed;
            DBMessage::DB_MSG_ChangeGroupMsgStatus(m_strOwner, result.groupId, message.m_strMsgID,
                                                   MessageStatus_Failed);
        }
    }
    emit Signal_MessageStatus(message, MessageStatus_Failed);
    return -1;
}

// Translates a peer's report into the form RecvMessageReport works with. The return value is 0
// even if the receipt is dropped there.
int CMessageMgr::CallBack_RecieveMessageReport(const MessageRecvReadReport& report)
{
    ReceivedReport key;
    key.m_strId = report.m_strId;
    key.m_reporter = CMessagePartner(ReportUserPart(report.m_strFrom), Partner_User);
    // "read" gives 1 and "recvandread" gives 2, which both end as read; any other text gives 0 and
    // counts as a delivery receipt.
    key.m_iReportType = report.m_strReport == QLatin1String("read")          ? 1
                        : report.m_strReport == QLatin1String("recvandread") ? 2
                                                                             : 0;
    RecvMessageReport(key);
    return 0;
}

// Applies a receipt to the stored message and signals the new status. Type 2 takes a sent message
// straight to read, with no delivered step between. It returns -1 if the receipt matches no
// message and 0 if it is applied or ignored.
int CMessageMgr::RecvMessageReport(const ReceivedReport& report)
{
    CMessage message;
    if (GetMessageByMessageReport(report, message) != 0)
        return -1;
    // Receipts may come out of order; without this check a late delivery receipt would move a read
    // message back to delivered.
    if (message.m_iStatus == MessageStatus_Read)
        return 0;
    // A message whose stored status is 0 ignores delivery receipts; only types 1 and 2 move it, to
    // read.
    if (message.m_iStatus == 0 && report.m_iReportType == 0)
        return 0;
    const int status = report.m_iReportType == 0 ? MessageStatus_Delivered : MessageStatus_Read;
    message.m_iStatus = status;
    message.UpdateToMsgDB();
    // Read is final: a later receipt for it changes nothing.
    if (status == MessageStatus_Read)
        SentMessageIds::Instance().Remove(report.m_strId);
    emit Signal_MessageStatus(message, static_cast<MessageStatus>(status));
    return 0;
}

// Finds the message a receipt belongs to in three steps: the id must be among the sent ones, it
// must map to a local id in the reporter's conversation, and the row must name that reporter as
// the peer. `out` is filled only on 0.
int CMessageMgr::GetMessageByMessageReport(const ReceivedReport& report, CMessage& out)
{
    // A receipt counts only for an id the user sent: any other, however many a peer writes, is
    // dropped here without a look-up in the store.
    SentMessageIds& sent = SentMessageIds::Instance();
    // The sent ids are loaded from the store once per owner, at the first receipt; a change of
    // owner loads them anew, so one account's ids do not serve another.
    if (!m_sentIdsTaken || m_sentIdsOwner != m_strOwner) {
        QList<MessageRecordRow> rows;
        // The list of statuses leaves out read messages, since no receipt can change them any
        // more.
        DBMessage::DB_MSG_GetOwnMsgRecordsByStatus(
            m_strOwner,
            {0, MessageStatus_Sending, MessageStatus_Sent, MessageStatus_Delivered, MessageStatus_Failed},
            rows);
        QStringList ids;
        ids.reserve(rows.size());
        // The sequence is collected, not the local msgID, because it is the id a receipt carries.
        for (const MessageRecordRow& row : rows)
            ids << row.msgSequence;
        sent.Seed(m_strOwner, ids);
        m_sentIdsOwner = m_strOwner;
        m_sentIdsTaken = true;
    }
    if (!sent.Contains(report.m_strId))
        return -1;
    const QString peer = report.m_reporter.GetUserID();
    const QString localId = DBMessage::DB_MSG_GetMsgMsgID(m_strOwner, peer, report.m_strId);
    if (localId.isEmpty())
        return -1;
    MessageRecordRow row;
    DBMessage::DB_MSG_GetSingleMsgRecord(m_strOwner, peer, localId, row);
    // A report counts only from the peer the message is with: another peer who guessed its ids
    // could otherwise mark a message to someone else delivered or read.
    if (row.msgID.isEmpty() || row.friendUserID != peer)
        return -1;
    out.ConvertFromDB(row);
    return 0;
}

// Looks a message up in the table that fits its kind. Returns 0 with `out` filled, or -1 with
// `out` untouched when there is no row or the kind is not handled.
int CMessageMgr::GetMessageByIndex(const CMessageIndex& key, CMessage& out)
{
    CMessage probe;
    // Copies just the index part into a full message, so that the peer and group getters can work
    // out a partner the key does not name directly.
    static_cast<CMessageIndex&>(probe) = key;
    switch (key.m_eType) {
        case MessageKind_OneToOne:
        case MessageKind_Stranger: {
            // The key's own peer is used only when it comes with a message id; in the other cases
            // the peer is derived through the probe.
            const QString peer = !key.m_strMsgID.isEmpty() && !key.m_strPeerUserID.isEmpty()
                                     ? key.m_strPeerUserID
                                     : probe.GetPeerUserID();
            MessageRecordRow row;
            DBMessage::DB_MSG_GetSingleMsgRecord(m_strOwner, peer, key.m_strMsgID, row);
            if (row.msgID.isEmpty())
                return -1;
            out.ConvertFromDB(row);
            return 0;
        }
        case MessageKind_Group: {
            const QString group = !key.m_strMsgID.isEmpty() && !key.m_strPeerGroupID.isEmpty()
                                      ? key.m_strPeerGroupID
                                      : probe.GetPeerGroupID();
            GroupMsgRecord row;
            DBMessage::DB_MSG_GetSingleGroupMsgRecord(m_strOwner, group, key.m_strMsgID, row);
            if (row.msgID.isEmpty())
                return -1;
            out.ConvertFromDB(row);
            return 0;
        }
        case MessageKind_OneToMore: {
            MultiSendMessageRow row;
            // The table of one-to-many messages is asked first; the copies of the single receivers
            // serve only when it has no row.
            DBMessage::DB_MSG_GetSingleMultiSendMessage(m_strOwner, key.m_strMsgID, row);
            if (!row.msgID.isEmpty()) {
                out.ConvertFromDB(row);
                return 0;
            }
            // A one-to-many message is stored as one row per receiver, in each receiver's own
            // conversation, under the message's id: any of them says it is still there.
            if (key.m_strMsgID.isEmpty())
                return -1;
            // Stops at the first receiver with a copy. Empty parts are skipped: "a,,b" asks for a
            // and then b, never for a nameless receiver.
            for (const QString& receiver :
                 key.m_receiverList.GetReceiversIDList().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                MessageRecordRow copy;
                DBMessage::DB_MSG_GetSingleMsgRecord(m_strOwner, receiver, key.m_strMsgID, copy);
                if (copy.msgID.isEmpty())
                    continue;
                out.ConvertFromDB(copy);
                // The copy was stored as a message to one receiver, so the kind and the full
                // receiver list are put back from the key.
                out.m_eType = MessageKind_OneToMore;
                out.m_receiverList = key.m_receiverList;
                return 0;
            }
            return -1;
        }
        default:
            return -1;
    }
}

// Sends a receipt for a received message at once. While offline it is logged and dropped, not
// added to the held reports.
void CMessageMgr::SendMessageReport(const CMessage& message, const QString& report)
{
    if (MessageManagerServices::Get().IsOffline()) {
        RCS_LOG(1, "CMessageMgr::SendMessageReport", "%s", "User is unavailable!");
        return;
    }
    CMessage swapped = message;
    // SendReport writes to the "to" partner, which in a received message is the user himself.
    // Swapping a copy directs the receipt to the sender and leaves the caller's message as it was.
    std::swap(swapped.m_fromMessagePartner, swapped.m_toMessagePartner);
    SendReport(swapped, report);
}

// Expects the partners already swapped, with the receipt's addressee as the "to" partner. The
// sender is always the own id, whatever the message says.
int CMessageMgr::SendReport(const CMessage& message, const QString& report)
{
    MessageSendReadReport request;
    request.m_strFrom = CMessagePartner(CMessage::GetMyID(), Partner_User).GetPartnerJID();
    request.m_strId = message.m_strSeqID;
    request.m_strTo = WithClientSuffix(message.m_toMessagePartner.GetPartnerJID());
    request.m_strReport = report;
    return Message_SendReadReport(1001, request);
}

void CMessageMgr::AddPendingReport(const CMessage& message, const QString& report)
{
    // The request is built complete now, so sending it later needs no message. This takes the
    // received message unswapped: its receiver becomes the sender of the report.
    MessageSendReadReport request;
    request.m_strFrom = message.m_toMessagePartner.GetPartnerJID();
    request.m_strId = message.m_strSeqID;
    request.m_strTo = WithClientSuffix(message.m_fromMessagePartner.GetPartnerJID());
    request.m_strReport = report;
    // Held back per peer, within bounds: a peer who writes on and on while the user is invisible
    // has his oldest receipts dropped.
    QList<MessageSendReadReport>& held = m_pendingReports[message.m_strPeerUserID];
    held.append(request);
    // With 500 held, the next append makes 501 and the oldest is removed, leaving 500 with the
    // newest among them.
    while (held.size() > kMaxHeldReportsPerPeer)
        held.removeFirst();
}

// Sends a peer's held receipts the first time he is released; while he stays in m_peerList further
// calls do nothing. The id must equal the m_strPeerUserID under which the receipts were held.
void CMessageMgr::ReleasePeerReports(const QString& userId)
{
    if (m_peerList.contains(userId))
        return;
    m_peerList.append(userId);
    SendPendingReports(userId);
}

// Takes back the release: the next ReleasePeerReports for this peer sends whatever has been held
// by then. Receipts still held are not touched.
void CMessageMgr::RemovePeer(const QString& userId)
{
    m_peerList.removeAll(userId);
}

void CMessageMgr::ClearPeerList()
{
    m_peerList.clear();
}

void CMessageMgr::SendPendingReports(const QString& userId)
{
    // take() removes the list from the map before anything is sent, so a second call finds an
    // empty list and sends no receipt twice.
    const QList<MessageSendReadReport> reports = m_pendingReports.take(userId);
    for (const MessageSendReadReport& report : reports)
        Message_SendReadReport(1001, report);
}

void CMessageMgr::SendAllPendingReports()
{
    // QMap keeps its keys in ascending order.
    const QStringList peers = m_pendingReports.keys();
    // Runs over a copy of the keys because SendPendingReports removes entries from the map, which
    // would invalidate an iterator over the map itself.
    for (const QString& peer : peers)
        SendPendingReports(peer);
    m_pendingReports.clear();
}

// Rebuilds a one-to-one message from its stored row and queues it again. The row is looked up
// under the given own id, not m_strOwner, and nothing happens when it is missing.
void CMessageMgr::ResendMessage(const QString& msgId, const QString& ownUserId, const QString& peerUserId)
{
    MessageRecordRow row;
    DBMessage::DB_MSG_GetSingleMsgRecord(ownUserId, peerUserId, msgId, row);
    if (row.msgID.isEmpty())
        return;
    CMessage message;
    message.ConvertFromDB(row);
    message.m_strMsgType = QStringLiteral("chat");
    // The row holds the body in its stored form (blanks and line breaks as markup); the peer gets
    // the text as it was written.
    message.m_strBody = SentBodyFromStored(message.m_strBody);
    CMultiMediaInfo& media = message.m_multiMediaInfo;
    // The source file is put together again from the own user's folder for that kind of medium and
    // the medium's UUID. Other kinds keep the path the conversion gave them.
    switch (media.m_eType) {
        case MultiMedia_Image:
            media.m_strSrcFile = GetClientPath(15, ownUserId) + media.m_strUUID;
            break;
        case MultiMedia_Audio:
            media.m_strSrcFile = GetClientPath(16, ownUserId) + media.m_strUUID;
            break;
        case MultiMedia_Video:
            media.m_strSrcFile = GetClientPath(17, ownUserId) + media.m_strUUID;
            break;
        default:
            break;
    }
    m_messageQueue->OnSendMessage(message);
}
