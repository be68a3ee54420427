// The chat window's sending and showing of messages: the send slots, received messages with the
// queue before the first show, read reports (also while invisible), the automatic reply,
// receipts, failures and resends, local notices and the links of the message view.
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QCursor>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

ChatWindowServices* Chat()
{
    return ChatWindowServices::instance();
}

QString Utf(const char* text)
{
    return QString::fromUtf8(text);
}

bool WantsRead(const CMessage& message)
{
    return message.m_strReportRequest == QLatin1String("all") ||
           message.m_strReportRequest == QLatin1String("read");
}

// A path from a view link: the link's own "file:///" taken off.
QString LinkPath(const QString& data)
{
    QString path = data;
    if (path.startsWith(QLatin1String("file://")))
        path.remove(0, 7);
    return QDir::cleanPath(path);
}

// Whether a path lies in the folder (after both are made canonical).
bool Inside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    return !root.isEmpty() && !file.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

}  // namespace

MessageSendMsgRequest KovChatDlg::baseRequest(const QString& messageId, const QString& to) const
{
    ChatWindowServices* services = Chat();
    MessageSendMsgRequest request;
    request.m_strMsgId = messageId;
    request.m_strFrom = m_strMyUserId.isEmpty() ? services->MyUserId() : m_strMyUserId;
    request.m_strTo = to;
    request.m_strType = QStringLiteral("chat");
    request.m_strReport = QStringLiteral("all");
    if (!services->IsFriend(m_target) && !services->IsSecretary(m_target)) {
        request.m_strPerson = QStringLiteral("person");
        request.m_strNick = services->MyDisplayName();
        request.m_strLogo = services->MyPhotoUrl();
        request.m_strSign = services->MySignature();
    }
    return request;
}

bool KovChatDlg::isBlackListBlocked()
{
    if (!m_bBlacklisted)
        return false;
    Chat()->ShowTip(this, Utf("提示"), Utf("黑名单好友不能发送消息！"), 2);
    return true;
}

void KovChatDlg::markSent()
{
    m_bSentRecently = true;
    m_sentRecentlyTimer.start();
}

void KovChatDlg::onSendMsg(const QString& messageId, const QString& text, const QString& picture)
{
    if (isBlackListBlocked())
        return;
    if (text.isEmpty() && picture.isEmpty()) {
        const QPoint at(geometry().left() + msgWidget->width() - 85, geometry().bottom() - 85);
        QToolTip::showText(at, Utf("发送内容不能为空，\n请重新输入！"), this);
        return;
    }
    if (Chat()->IsOffline()) {
        Chat()->ShowTip(this, Utf("提示"), Utf("您已经处于离线状态，暂时无法发送消息，请上线后再次尝试！"),
                        2);
        close();
        return;
    }
    MessageSendMsgRequest request = baseRequest(messageId, m_target);
    request.m_strBody = text;
    request.m_strImage = picture;
    rememberOwnFile(picture);
    Chat()->SendOneToOneMessage(request);
    markSent();
}

void KovChatDlg::onSendEmojiFile(const QString& messageId, const QString& alt, const QString& ttid)
{
    if (isBlackListBlocked())
        return;
    MessageSendMsgRequest request = baseRequest(messageId, peerAddress());
    request.m_strEmojiAlt = alt;
    request.m_strEmojiTtid = ttid;
    Chat()->SendOneToOneMessage(request);
    markSent();
}

void KovChatDlg::onSendAudioRecordFile(const QString& file, const QString& messageId)
{
    if (isBlackListBlocked())
        return;
    MessageSendMsgRequest request = baseRequest(messageId, peerAddress());
    request.m_strAudio = file;
    if (!file.isEmpty() && file == m_strRecordedFile) {
        request.m_strPlayTime = QString::number(qMax(1, msgWidget->recordWidget_0->recordSeconds()));
        m_iRecordedSeconds = 0;
        m_strRecordedFile.clear();
    }
    Chat()->SendOneToOneMessage(request);
    markSent();
}

bool KovChatDlg::appendRecvMessage(const CMessage& message, const QString& senderName)
{
    if (m_bHasBeenDestroyed)
        return false;
    // Voices are registered with their anchor when first shown (and when their download failed);
    // one that comes back with its file may start at once.
    const bool voice = message.m_multiMediaInfo.GetType() == 2;
    const bool registers = voice && (message.m_bNewArrival || !message.m_multiMediaInfo.m_bDownloadOk);
    if (m_bShownOnce) {
        msgWidget->appendRecvMessage(message, senderName);
        if (registers) {
            m_listAudioNames << message.m_multiMediaInfo.m_strUUID;
            m_listAudioAnchors << msgWidget->anchorCounter() - 1;
        } else if (voice) {
            maybeAutoPlayArrived(message.m_multiMediaInfo.m_strSrcFile);
        }
        if (WantsRead(message))
            answerRead(message, true);
    } else {
        if (voice && message.m_bNewArrival) {
            // Its anchor is numbered when the first show appends it, after those queued before.
            m_listAudioNames << message.m_multiMediaInfo.m_strUUID;
            m_listAudioAnchors << -1;
        }
        // Answered when the first show appends it (then always with a read report).
        m_strLastQueuedText = senderName;
        m_queuedMessages << message;
        m_queuedTexts << senderName;
    }
    if (message.m_strMsgType == QLatin1String("im-usage"))
        return true;
    maybeAutoReply(message);
    return true;
}

void KovChatDlg::answerRead(const CMessage& message, bool withVisibility)
{
    ChatWindowServices* services = Chat();
    if (services->MyStatus() == 6 && !services->IsInPeerList(message.m_fromMessagePartner.GetUserID())) {
        services->AddPendingReport(message, QStringLiteral("read"));
        return;
    }
    if (withVisibility && (!isVisible() || isMinimized()))
        return;
    services->SendMessageReport(message, QStringLiteral("read"));
}

void KovChatDlg::maybeAutoReply(const CMessage& message)
{
    ChatWindowServices* services = Chat();
    const int status = services->MyStatus();
    if (status != 1 && status != 3 && status != 4 && status != 5)
        return;
    if (!services->AutoReplyOnAway())
        return;
    // Only a message that has just arrived is answered (not its second hand-over after a media
    // download), and the peer at most once per report window, so two clients that are both away
    // do not answer each other without end.
    if (!message.m_bNewArrival)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_lastAutoReply.isValid() && m_lastAutoReply.msecsTo(now) < ReportWindowMs())
        return;
    m_lastAutoReply = now;
    QString content = services->AutoReplyContent();
    if (content.isEmpty())
        content = Utf("您好，我现在有事不在，一会再跟您联系。");
    onSendMsg(QString(), content, QString());
}

void KovChatDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_bShownOnce) {
        msgWidget->resetView();
        m_bShownOnce = true;
        for (int i = 0; i < m_queuedMessages.size(); ++i) {
            if (m_bHasBeenDestroyed)
                break;
            const QString text = i < m_queuedTexts.size() ? m_queuedTexts.at(i) : m_strLastQueuedText;
            msgWidget->appendRecvMessage(m_queuedMessages.at(i), text);
            const int unnumbered = m_listAudioAnchors.indexOf(-1);
            if (m_queuedMessages.at(i).m_multiMediaInfo.GetType() == 2 && unnumbered >= 0)
                m_listAudioAnchors[unnumbered] = msgWidget->anchorCounter() - 1;
            answerRead(m_queuedMessages.at(i), false);
        }
        m_queuedMessages.clear();
        m_queuedTexts.clear();
    }
    for (const CMessage& message : m_secondMessages)
        answerRead(message, false);
    emit sigShowListFtMessage();
}

void KovChatDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A window that was open behind another shows what it held back as soon as it comes to the
    // front, not only at its next show.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_listFtMessage.isEmpty())
        emit sigShowListFtMessage();
}

void KovChatDlg::takeStoredUnread()
{
    if (m_bStoredUnreadTaken || m_target.isEmpty() || m_bBlacklisted)
        return;
    m_bStoredUnreadTaken = true;
    m_storedUnread = Chat()->TakeStoredUnread(m_target);
}

void KovChatDlg::onLoadFinished()
{
    if (m_bBlacklisted)
        return;
    QList<CMessage> held;
    emit signalIMGetBlockedMsg(m_target, held);
    // What an earlier run left unread comes before what this run held back.
    held = m_storedUnread + held;
    m_storedUnread.clear();
    if (!held.isEmpty())
        showHeldMessages(held);
}

void KovChatDlg::showHeldMessages(const QList<CMessage>& messages)
{
    if (m_bHasBeenDestroyed)
        return;
    msgWidget->appendMessageList(messages, nameLabel_1->text(), false);
    for (const CMessage& message : messages)
        if (WantsRead(message))
            answerRead(message, true);
}

void KovChatDlg::onReceiveMessageReport(const CMessage& message, MessageStatus status)
{
    QString text;
    switch (status) {
        case MessageStatus_Sent:
            text = Utf("已发送") + QStringLiteral(" \u00a0");
            break;
        case MessageStatus_Delivered:
            text = Utf("已送达") + QStringLiteral(" \u00a0");
            break;
        case MessageStatus_Read:
            text = Utf("已阅读") + QStringLiteral(" \u00a0");
            break;
        default:
            break;
    }
    if (!text.isEmpty())
        msgWidget->setMessageStatusText(text, message.GetID());
    if (m_bSentRecently && Chat()->MyStatus() == 6) {
        Chat()->ReleasePeerReports(m_target);
        m_reportReleaseTimer.start();
    }
}

void KovChatDlg::slotStartToBlockMsgStatus()
{
    m_bSentRecently = false;
    m_sentRecentlyTimer.stop();
    Chat()->RemovePeer(m_target);
}

void KovChatDlg::Slot_MessageSendFailed(const QString& messageId)
{
    msgWidget->setMessageStatusText(Utf("重发！"), messageId);
}

void KovChatDlg::onClickedLinkUrl_toReSend(const QString& scheme, const QString& data)
{
    if (scheme != QLatin1String("ReSendUrl"))
        return;
    Chat()->ResendMessage(data, m_strMyUserId, m_target);
    msgWidget->setMessageStatusText(Utf("发送中") + QStringLiteral(" \u00a0"), data);
}

bool KovChatDlg::appendReceivedMsgToMsgList(const QString& text)
{
    if (m_bHasBeenDestroyed) {
        RCS_LOG(1, "KovChatDlg::appendReceivedMsgToMsgList", "%s", "the window is closing");
        return true;
    }
    msgWidget->appendReceivedMsg(text, QString(), true, QString());
    return false;
}

void KovChatDlg::saveNoticeToHistory(const QString& text)
{
    Chat()->SaveNotice(m_target, text, 1, true);
    emit updateSessionList(m_target);
}

// ---- Links of the message view ---------------------------------------------------------------
// A link's data is text of the page, which holds text of other people: only a regular file that
// this window showed as the user's own, or that lies in the user's own folder, is opened; no
// command line is ever built from it.

bool KovChatDlg::isOpenablePath(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (m_ownFiles.contains(info.absoluteFilePath()))
        return true;
    if (Inside(path, GetClientPath(kPathUser, m_strMyUserId)))
        return true;
    for (const QString& received : m_mapFtRecvPath)
        if (QFileInfo(received).absoluteFilePath() == info.absoluteFilePath())
            return true;
    return false;
}

void KovChatDlg::rememberOwnFile(const QString& path)
{
    if (!path.isEmpty())
        m_ownFiles.insert(QFileInfo(path).absoluteFilePath());
}

void KovChatDlg::onClickedLinkUrl_toOpenImage(const QString& scheme, const QString& data)
{
    if (scheme != QLatin1String("ChatImageFileUrl"))
        return;
    const QString path = LinkPath(data);
    if (!QFileInfo(path).isFile() || !isOpenablePath(path) || !Chat()->OpenLocalFile(path))
        Chat()->ShowMessage(this, Utf("提示"), Utf("图片已经被删除或者图片路径非法！"), 1);
}

void KovChatDlg::onClickedLinkUrl_toOpenFile(const QString& scheme, const QString& data)
{
    if (scheme != QLatin1String("ReceiveFileUrl"))
        return;
    const QString path = LinkPath(data);
    if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable() || !isOpenablePath(path)) {
        Chat()->Ask(this, Utf("提示"), Utf("文件不存在!"));
        return;
    }
    Chat()->OpenLocalFile(path);
}

void KovChatDlg::onClickedLinkUrl_toOpenFileFloder(const QString& scheme, const QString& data)
{
    if (scheme != QLatin1String("FloderUrl"))
        return;
    const QString path = LinkPath(data);
    if (isOpenablePath(path))
        Chat()->ShowInFolder(path);
}

void KovChatDlg::onClickedLinkUrl_toDelete_aMsgHistory(const QString& scheme, const QString& data)
{
    if (scheme == QLatin1String("MSGHistoryURL"))
        msgHistoryTab->clearSignleMsgByMsgID(data);
}

void KovChatDlg::slotHistoryDeleted(const QString& messageId)
{
    msgWidget->msgListWidget->removeMessage(messageId);
    const int at = m_strCurrentVideoLink.indexOf(QLatin1String("Video"));
    if (at >= 0 && m_strCurrentVideoLink.mid(at + 6, 36) == messageId && !pushButtonVideo->isHidden())
        onClickedRightPushButtonRightX(true, pushButtonVideo);
}

void KovChatDlg::slotHistoryClear()
{
    msgWidget->msgListWidget->clearView();
}

void KovChatDlg::slotShareFriendChatDlg(const QString& messageId)
{
    emit signalShareFriendChatDlg(messageId + QStringLiteral(";;;") + m_target,
                                  QStringLiteral("chatDlg_shareToFriend"));
}

void KovChatDlg::slotShareBroadcastChatDlg(const QString& messageId)
{
    emit signalShareBroadcastChatDlg(messageId + QStringLiteral(";;;") + m_target,
                                     QStringLiteral("chatDlg_shareToBroadcast"));
}

}  // namespace KOVXU
