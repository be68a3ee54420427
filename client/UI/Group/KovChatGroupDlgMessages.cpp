// The group chat window's messages and media: sending text, pictures, emotions, voice clips and
// recorded videos into the group, showing received and waiting messages, the notice bar of
// pre-assigned groups, the links of the message and history views, the media devices shared
// with the other windows, and the upload of a recorded video.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/core/KovPictureFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextDocument>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>
#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

namespace KOVXU {

namespace {

// Callers use the result directly, so an instance must exist before any method that reaches for it
// runs.
GroupChatWindowServices* Media()
{
    return GroupChatWindowServices::instance();
}

// Decodes a UTF-8 literal as it stands. Unlike the tr() texts, these do not go through Qt's
// translation lookup.
QString Said(const char* text)
{
    return QString::fromUtf8(text);
}

// The link handlers compare these names exactly, including case. The video name is also written
// out in the HTML built by onSendRecordVideoFile, so the two must change together.
const char kVoiceLinkScheme[] = "ChatAudioFileUrl";
const char kVideoLinkScheme[] = "ChatVideoFileUrl";
const char kImageLinkScheme[] = "ChatImageFileUrl";

QString WithoutFileScheme(QString path)
{
    return path.remove(QStringLiteral("file:///"));
}

// A script argument: the anchor name between single quotes.
QString ScriptArgument(QString text)
{
    // Backslashes are doubled before quotes are escaped. In the other order the backslash put in
    // front of a quote would itself be doubled, and the quote would end the script string early.
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
}

// The pictures an image link may open: pictures the program stores and shows.
bool IsPictureSuffix(const QString& suffix)
{
    static const QStringList kinds = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif"), QStringLiteral("bmp")};
    // Lowering the suffix lets "PNG" pass like "png"; a file without a suffix fails.
    return kinds.contains(suffix.toLower());
}

}  // namespace

// ---- Message texts ---------------------------------------------------------------------------------

QStringList KovChatGroupDlg::GroupMessageFields(const CMessage& message, const QString& senderName)
{
    // The result is positional and has fifteen entries for every kind of message. A field that
    // does not apply is an empty string instead of being dropped, so the later positions do not
    // shift.
    const CMultiMediaInfo& media = message.m_multiMediaInfo;
    const int type = media.m_eType;
    // A media path is worked out just for pictures, voice and video. The same path then lands in
    // one of the three file positions, chosen by the type, and the other two stay empty.
    const QString file = (type == MultiMedia_Image || type == MultiMedia_Audio || type == MultiMedia_Video)
                             ? CMessage::GetMsgMultiMediaFilePath(media)
                             : QString();
    const bool location = type == MultiMedia_Location;
    return {senderName,
            message.m_strTime,
            message.m_strBody,
            type == MultiMedia_Image ? file : QString(),
            type == MultiMedia_Audio ? file : QString(),
            type == MultiMedia_Video ? file : QString(),
            type == MultiMedia_Audio ? QString::number(media.m_iPlayTime) : QString(),
            message.m_strMsgID,
            message.m_strEmojiAlt,
            message.m_strEmojiTtid,
            location ? media.m_strRemark : QString(),
            location ? media.m_strContent : QString(),
            message.m_bNewArrival ? QStringLiteral("true") : QStringLiteral("false"),
            QString::number(type),
            media.m_bDownloadOk ? QStringLiteral("true") : QStringLiteral("false")};
}

QString KovChatGroupDlg::LinkMessageId(const QString& data)
{
    // The media files are named after their messages: the id is the file's base name.
    QString path = WithoutFileScheme(data.section(QStringLiteral("____"), 0, 0));
    return QFileInfo(path).baseName();
}

// ---- Sending -------------------------------------------------------------------------------------

void KovChatGroupDlg::onClickSendMsgPushButton(const QString& localId, const QString& text,
                                               const QString& picture)
{
    // Either part alone is enough to send. This check precedes the offline one, so empty input
    // gets the hint about empty content even while offline.
    if (text.isEmpty() && picture.isEmpty()) {
        const QRect frame = geometry();
        // The tip is placed relative to the lower right corner of the chat area, not of the whole
        // window, which may have the right panel open. With left 100, a chat width of 500 and
        // bottom 700 it appears at (515, 615).
        Media()->ShowToolTip(QPoint(frame.left() + xLeftChatWidget->width() - 85, frame.bottom() - 85),
                             tr("发送内容不能为空，\n请重新输入！"), this);
        return;
    }
    if (Media()->IsOffline()) {
        offlineTip("您已经处于离线状态，暂时无法发送消息，请上线后再次尝试！");
        return;
    }
    CMultiMediaInfo media;
    if (!picture.isEmpty()) {
        media.m_eType = MultiMedia_Image;
        media.m_strSrcFile = picture;
        // The view links the user's own picture by the path it was chosen from.
        m_ownPictures.insert(QFileInfo(picture).canonicalFilePath());
    }
    sendToGroup(localId, text, media);
}

void KovChatGroupDlg::sendToGroup(const QString& localId, const QString& text, const CMultiMediaInfo& media)
{
    // Zero means the message was accepted. Any other result falls through to marking the row with
    // this localId as failed and explaining why in the warning bar.
    if (Media()->SendGroupMessage(localId, m_strFGroupID, text, media) == 0)
        return;
    xLeftChatWidget->setMessageStatusText(tr("发送失败"), localId);
    // Without a summary of its own the user is no member of the group any more.
    const bool member = Media()->MyAffiliation(m_strFGroupID) != 0;
    xLeftChatWidget->showWarning(
        member ? tr("消息发送失败，请稍后再试。") : tr("您已不在该群中，消息未能发送。"), true);
}

void KovChatGroupDlg::onSendRecordAudioFile(const QString& file, const QString& localId)
{
    CMultiMediaInfo media;
    if (!file.isEmpty()) {
        media.m_eType = MultiMedia_Audio;
        media.m_strSrcFile = file;
        // Just the clip that slotMediaEvent noted as the current recording takes its length from
        // the record widget; another file keeps the default play time. Clearing the name
        // afterwards makes a late slotMediaRecordFinished for this clip fail its comparison, so it
        // cannot set the seconds again.
        if (file == m_strRecordingFile) {
            media.m_iPlayTime = xLeftChatWidget->recordWidget_0->recordSeconds();
            m_iRecordSeconds = 0;
            m_strRecordingFile.clear();
        }
    }
    sendToGroup(localId, QString(), media);
}

void KovChatGroupDlg::onSendEmojiFile(const QString& localId, const QString& emotionText,
                                      const QString& emotionId)
{
    CMultiMediaInfo media;
    // The emotion travels in the media part as its text and id; the message text itself stays
    // empty.
    if (!emotionId.isEmpty()) {
        media.m_eType = MultiMedia_Emoji;
        media.m_strEmojiAlt = emotionText;
        media.m_strEmojiTtid = emotionId;
    }
    sendToGroup(localId, QString(), media);
}

void KovChatGroupDlg::onSendRecordVideoFile(const QString& pictureFile, const QString& videoFile,
                                            const QString& localId)
{
    if (Media()->IsOffline()) {
        offlineTip("您已经处于离线状态，暂时无法发送视频文件，请上线后再次尝试！");
        return;
    }
    CMultiMediaInfo media;
    // The message becomes a video only when both the clip and its still picture are there.
    if (!videoFile.isEmpty() && !pictureFile.isEmpty()) {
        media.m_eType = MultiMedia_Video;
        media.m_strSrcFile = videoFile;
        media.m_strThumbnailFile = pictureFile;
        // The length was stored by slotMediaRecordFinished, which must have run for this file
        // before the send; the voice path asks the record widget instead. Both values are reset so
        // they cannot be applied to a later clip.
        if (videoFile == m_strRecordingFile) {
            media.m_iPlayTime = m_iRecordSeconds;
            m_iRecordSeconds = 0;
            m_strRecordingFile.clear();
        }
    }
    sendToGroup(localId, QString(), media);
    const QString thumbnail = GetVideoThumbnailPath(pictureFile, 150, true);
    // Both paths go in through one arg() call, so a "%2" inside the video's file name is not taken
    // for the second placeholder. They are HTML-escaped because they stand inside quoted
    // attributes, where a quote in a name would end the attribute.
    const QString html =
        QStringLiteral(
            "<a onfocus=\"this.blur()\" href=\"ChatVideoFileUrl://URLLINK//%1\" ><img width=\"150px\" "
            "src = \"%2\" /> </a>")
            .arg(QStringLiteral("file:///%1").arg(videoFile).toHtmlEscaped(),
                 QStringLiteral("file:///%1").arg(thumbnail).toHtmlEscaped());
    xLeftChatWidget->appendSentVideo(html, localId);
    // The upload states as used here are 1 for running, 2 for failed and 3 for finished.
    m_iVideoUploadState = 1;
    videoWidget_2->setVideoUploadingState(pictureFile);
    // With no link remembered, the tab counts as showing the user's own upload, and the upload
    // event closes it on success.
    m_strOpenVideoLink.clear();
}

void KovChatGroupDlg::onMessageMultiMediaFileUploadEvent(const CMessage& message, int result, bool isFrame)
{
    if (message.m_multiMediaInfo.m_eType != MultiMedia_Video)
        return;
    // The two kinds of report read their result differently. For a frame, 1 is the failure and
    // everything else means the upload goes on; for the file itself, 0 is success and everything
    // else is a failure.
    if (isFrame) {
        if (result == 1) {
            m_iVideoUploadState = 2;
            videoWidget_2->setUploadFailed();
            if (Media()->MediaIdle())
                setRecordButtons(true);
        } else {
            m_iVideoUploadState = 1;
        }
        return;
    }
    const QString file = CMessage::GetMsgMultiMediaFilePath(message.m_multiMediaInfo);
    const QString sent = message.m_multiMediaInfo.m_strSrcFile;
    const QString own = videoWidget_2->videoFilePath();
    // The video page may hold the clip under its stored path or under the source path it was sent
    // from, so either match counts. Reports about other videos leave the state and the page alone.
    if (own.compare(file, Qt::CaseInsensitive) != 0 && own.compare(sent, Qt::CaseInsensitive) != 0)
        return;
    if (result == 0) {
        m_iVideoUploadState = 3;
        // If the user has opened a video link in the meantime, the page belongs to that video and
        // stays open.
        if (m_strOpenVideoLink.isEmpty())
            closeVideoTab();
    } else {
        m_iVideoUploadState = 2;
        videoWidget_2->setUploadFailed();
    }
    if (Media()->MediaIdle())
        setRecordButtons(true);
}

void KovChatGroupDlg::slotNetStatus(int status)
{
    // Matters just while an upload is running. The state stays 1 here; an upload report is what
    // moves it to 2 or 3.
    if ((status == -1 || status == 2 || status == 3) && m_iVideoUploadState == 1)
        videoWidget_2->setUploadFailedOffline();
}

void KovChatGroupDlg::slotDownloadVideoFile(const QStringList& playInfo)
{
    // The list is positional and its first two entries are passed on in swapped order. value()
    // yields an empty string for a missing entry, where indexing would run past the end of a short
    // list.
    Media()->RequestDownloadVideo(playInfo.value(1), playInfo.value(0));
    // When another video widget's signal led here, that widget shows the download; a direct call
    // falls back to the window's own page.
    if (auto* widget = qobject_cast<VideoWidget*>(sender()))
        widget->setVideoDownloadingState();
    else
        videoWidget_2->setVideoDownloadingState();
}

// ---- Receiving -------------------------------------------------------------------------------------

void KovChatGroupDlg::appendMessage(const CMessage& message)
{
    if (!m_bShownOnce) {
        m_lstPendingMsg.append(message);
        return;
    }
    showOrQueue(message);
}

void KovChatGroupDlg::showOrQueue(const CMessage& message)
{
    // Shown from the event loop in arrival order, a slice of messages per turn, so a window
    // opened with many messages never holds the GUI thread for long.
    m_showQueue.append(message);
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

void KovChatGroupDlg::drainShowQueue()
{
    QElapsedTimer slice;
    slice.start();
    // The time is checked between messages, so one slow message can overrun the slice but not be
    // cut off. At 20 ms each, messages start at 0, 20 and 40 ms; the check at 60 ms ends the turn
    // after three.
    while (!m_showQueue.isEmpty() && slice.elapsed() < kShowSliceMs) {
        // The message leaves the queue before it is shown, so one that arrives meanwhile joins the
        // end and the order holds.
        const CMessage message = m_showQueue.takeFirst();
        xLeftChatWidget->setViewGroupId(message.GetPeerGroupID());
        // A name carried by the message wins over the member lookup. That is why
        // slotRefreshfromDisplayName writes the current name into a waiting message.
        const QString sender = message.m_strSenderName.isEmpty()
                                   ? Media()->MemberDisplayName(m_strFGroupID, message.GetPeerUserID())
                                   : message.m_strSenderName;
        xLeftChatWidget->appendGroupMessage(GroupMessageFields(message, sender));
    }
    if (!m_showQueue.isEmpty()) {
        // The rest waits for another turn, which lets pending input and paint events run in
        // between.
        m_showTimer.start();
    } else if (m_flushWhenDrained) {
        // The flag works once: it is cleared as soon as the queue runs empty, so the flush comes
        // after the whole batch and not after each slice.
        m_flushWhenDrained = false;
        xLeftChatWidget->msgListWidget->flushInserts();
    }
}

void KovChatGroupDlg::onLoadFinished()
{
    QList<CMessage> held;
    // The receiver writes into a local list through a reference, so it has to run during the emit;
    // a queued connection would be too late. Without a receiver the list stays empty and the view
    // is left alone.
    emit signalGroupGetBlockedMsg(m_strFGroupID, held);
    if (!held.isEmpty())
        xLeftChatWidget->appendMessageList(held, QString(), true);
}

void KovChatGroupDlg::slotRefreshfromDisplayName(const QString& groupId, int, const QString&)
{
    if (m_lstPendingMsg.isEmpty())
        return;
    CMessage stored;
    if (!Media()->StoredMessage(groupId, m_lstPendingMsg.first().m_strMsgID, stored))
        return;
    const QString name = Media()->MemberDisplayName(groupId, stored.GetPeerUserID());
    // The comparison is with the sender name in the stored message. If the member is now called
    // something else, the waiting copy takes the new name, since drainShowQueue would otherwise
    // show the one it carries.
    if (name != stored.m_strSenderName) {
        CMessage renamed = m_lstPendingMsg.first();
        renamed.m_strSenderName = name;
        m_lstPendingMsg[0] = renamed;
    }
}

// ---- Notice bar ------------------------------------------------------------------------------------

void KovChatGroupDlg::showGroupNotice(const QString& notice)
{
    // Of a notice with several lines the first one is shown, shortened to fit; a notice without a
    // line break goes in at full length.
    const QString line = notice.contains(QLatin1Char('\n'))
                             ? xLeftChatWidget->elideNotice(notice.section(QLatin1Char('\n'), 0, 0))
                             : notice;
    // The finished text is kept, prefix included, so refitNoticeBar can put it up again without
    // the original notice.
    m_strNoticeBarText = tr("群公告：%1").arg(line);
    xLeftChatWidget->showWarningTip(m_strNoticeBarText, m_bShowNoticeBar);
}

void KovChatGroupDlg::refitNoticeBar()
{
    xLeftChatWidget->showWarning(m_strNoticeBarText, m_bShowNoticeBar);
}

// ---- Links -------------------------------------------------------------------------------------------

bool KovChatGroupDlg::storedMessageOfLink(const QString& data, QString& messageId, CMessage& stored)
{
    // The id is handed back even when the result is false. An empty id never reaches the store,
    // and the lookup is tied to this window's group, so the window must be bound first.
    messageId = LinkMessageId(data);
    return !messageId.isEmpty() && Media()->StoredMessage(m_strFGroupID, messageId, stored);
}

void KovChatGroupDlg::runAudioScript(const QString& function, const QString& anchor)
{
    // For fnStopAudioOne and the anchor x17 the script reads fnStopAudioOne('x17'). The anchor
    // comes from link data, so it is escaped before it goes between the quotes.
    const QString script = function + QStringLiteral("('") + ScriptArgument(anchor) + QStringLiteral("')");
    // The anchor itself tells which page holds the voice row: the history view or the chat view.
    // stopAudioAnimation and the audio link handler use the same test, and all three must agree,
    // or the script and the progress display would address different views.
    if (anchor.contains(QLatin1String("audioHistory"))) {
        historyMsgListWidget->webFrame()->evaluateJavaScript(script);
        return;
    }
    xLeftChatWidget->msgListWidget->flushInserts();  // the voice's row may still wait for the page
    xLeftChatWidget->msgListWidget->webView->page()->mainFrame()->evaluateJavaScript(script);
}

void KovChatGroupDlg::stopAudioAnimation(const QString& anchor)
{
    runAudioScript(QStringLiteral("fnStopAudioOne"), anchor);
    if (anchor.contains(QLatin1String("audioHistory"))) {
        historyMsgListWidget->setPlayingAudioTag(QString());
        historyMsgListWidget->msgListWidget()->stopAudioProgress();
    } else {
        xLeftChatWidget->msgListWidget->stopAudioProgress();
    }
}

void KovChatGroupDlg::onClickedLinkUrl_toPalyAudio(const QString& scheme, const QString& data)
{
    if (scheme != QLatin1String(kVoiceLinkScheme))
        return;
    QString messageId;
    CMessage stored;
    if (!storedMessageOfLink(data, messageId, stored)) {
        Media()->ShowToolTip(Media()->CursorPos(), Said("非常抱歉，将要播放的音频资源加载失败了！"), this);
        return;
    }
    // What plays is the stored message's own clip, whatever path the link carries.
    const QString file = CMessage::GetMsgMultiMediaFilePath(stored.m_multiMediaInfo);
    // Everything after the first "____" is the anchor, including any further separators; without a
    // separator it is empty.
    const QString anchor = data.section(QStringLiteral("____"), 1);
    // Two properties are needed: aTagID is the row just clicked, old_aTagID the row that was last
    // started. If the conflict check refuses the click, old_aTagID still names the row whose
    // animation has to be stopped later.
    setProperty("aTagID", anchor);
    int code = 0;
    if (!Media()->CheckPlayConflict(code))
        return;
    if (code == 2)
        videoWidget_2->stopPlayingVideo();
    // A clip is already playing, so it is stopped first. A second click on the same row ends here
    // and acts as a stop button; a click on row B while A plays stops A and goes on to start B.
    if (code == 1) {
        stopAudioAnimation(property("old_aTagID").toString());
        Media()->StopPlaying();
        if (property("aTagID").toString() == property("old_aTagID").toString())
            return;
    }
    runAudioScript(QStringLiteral("fnStartAudioOne"), anchor);
    if (anchor.contains(QLatin1String("audioHistory"))) {
        historyMsgListWidget->setPlayingAudioTag(QString());
        historyMsgListWidget->msgListWidget()->startAudioProgress(messageId);
    } else {
        xLeftChatWidget->msgListWidget->startAudioProgress(messageId);
    }
    Media()->PlayAudio(file);
    m_strPlayingAudioFile = file;
    // Written last, because the stop above still needs the previous row's anchor.
    setProperty("old_aTagID", anchor);
}

void KovChatGroupDlg::onClickedLinkUrl_toPalyVideo(const QString& scheme, const QString& data)
{
    if (scheme != QLatin1String(kVideoLinkScheme))
        return;
    // Two places depend on this link: slotHistoryDeleted closes the page when the linked message
    // is deleted, and the upload event leaves the page open while a link is set.
    m_strOpenVideoLink = data;
    QString messageId;
    CMessage stored;
    if (!storedMessageOfLink(data, messageId, stored)) {
        Media()->ShowMessage(this, Said("提示"), Said("此视频已被您删除，无法进行播放"), 1);
        return;
    }
    const QString file = CMessage::GetMsgMultiMediaFilePath(stored.m_multiMediaInfo);
    // Being offline matters just when the file is not on disk; a video already there plays without
    // the network.
    if (!QFileInfo(file).isFile() && Media()->IsOffline()) {
        Media()->ShowToolTip(Media()->CursorPos(), Said("您已经处于离线状态，暂时无法进行下载"), this);
        return;
    }
    onShowRightWidget(1, 1);
    if (!Media()->CheckRecordConflict(file, videoWidget_2->videoWindowId())) {
        Media()->ShowToolTip(Media()->CursorPos(), Said("您正在录制视频，暂时不可以播放视频，\n请稍后再试"),
                             this);
        return;
    }
    videoWidget_2->PlayVideo(file, {messageId, m_strFGroupID, QStringLiteral("group")});
    // Video recording stays disabled during playback; slotMediaEvent enables it again when the
    // video ends and the media are idle.
    xLeftChatWidget->SetVedioEnable(false);
}

void KovChatGroupDlg::onClickedLinkUrl_toOpenImage(const QString& scheme, const QString& path)
{
    if (scheme != QLatin1String(kImageLinkScheme))
        return;
    // Only a picture the program keeps in the user's Image folder, or one the user sent from this
    // window, opens; a link is page content and may name any file, so every other path (outside
    // the folder, through "..", a program, a desktop entry) opens nothing.
    const QFileInfo info(WithoutFileScheme(path));
    // Both sides are compared in canonical form, with links and ".." resolved. canonicalFilePath()
    // is empty for something that does not exist, which is why the folder is tested below: an
    // empty folder plus "/" would match every absolute Unix path.
    const QString folder = QFileInfo(Media()->ImageFolder()).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // The added slash keeps neighbours out: "/u/Image2/a.png" does not start with "/u/Image/".
    const bool kept =
        !folder.isEmpty() && canonical.startsWith(folder + QLatin1Char('/')) && !info.isSymLink();
    // The test for an empty path is needed because a sent picture that could not be resolved may
    // have left an empty entry in m_ownPictures.
    const bool inside = !canonical.isEmpty() && info.isFile() && IsPictureSuffix(info.suffix()) &&
                        (kept || m_ownPictures.contains(canonical));
    // The path that is opened is the canonical one just checked, not the link's text. A refused
    // path and a failed open give the same message.
    if (!inside || !Media()->OpenLocalFile(canonical))
        Media()->ShowMessage(this, Said("提示"), Said("该图片已被您删除！"), 1);
}

void KovChatGroupDlg::onClickedLinkUrl_toReSend(const QString&, const QString&) {}

void KovChatGroupDlg::onClickedLinkUrl_toDelete_aMsgHistory(const QString& scheme, const QString& messageId)
{
    if (scheme == QLatin1String("MSGHistoryURL"))
        historyMsgListWidget->clearFGeoupMsgByMsgID(messageId);
}

void KovChatGroupDlg::slotHistoryDeleted(const QString& messageId)
{
    xLeftChatWidget->msgListWidget->removeMessage(messageId);
    // The page is closed just when it is visible and its link names the deleted message; another
    // video goes on undisturbed.
    if (!m_strOpenVideoLink.isEmpty() &&
        LinkMessageId(m_strOpenVideoLink).compare(messageId, Qt::CaseInsensitive) == 0 &&
        videoWidget_2->isVisible())
        closeVideoTab();
}

void KovChatGroupDlg::slotGrupHistoryClear()
{
    xLeftChatWidget->msgListWidget->clearView();
}

void KovChatGroupDlg::slotShareFriendChatGroupDlg(const QString& text)
{
    // The group id is appended after ";;;", so the text "abc" from group 42 is sent as "abc;;;42".
    // The second argument tells the receiver which kind of sharing was asked for.
    emit signalShareFriendGrpChatDlg(text + QStringLiteral(";;;") + m_strFGroupID,
                                     QStringLiteral("grpChatDlg_shareToFriend"));
}

void KovChatGroupDlg::slotShareBroadcastChatGroupDlg(const QString& text)
{
    emit signalShareBroadcastGrpChatDlg(text + QStringLiteral(";;;") + m_strFGroupID,
                                        QStringLiteral("grpChatDlg_shareToBroadcast"));
}

// ---- Input panel buttons and the right-hand tabs ------------------------------------------------------

void KovChatGroupDlg::onXLeftChatWidgetFunctionButtonClicked(int code, bool on)
{
    if (code == 4) {
        // The claim names this window as the user of the media devices; slotMediaEvent gives them
        // back with a null window and 0.
        Media()->ClaimMedia(this, 1);
    } else if (code == 5) {
        m_bElideNoticeOnResize = false;
        videoWidget_2->resetVideo();
        onShowRightWidget(1, 1);
        // The video page is opened before the switch to recording; a result of -1 closes it again.
        if (videoWidget_2->switchToRecordMode() == -1)
            closeVideoTab();
        Media()->ClaimMedia(this, 2);
    } else if (code == 8) {
        m_bElideNoticeOnResize = false;
        historyMsgListWidget->resetView();
        // closeTab sets the property to 1 once no tab is left. The next click then opens the
        // history even if the button reports off, as it may after the tab was closed by its mark.
        if (on || property("RightPushButtonRightX").toInt() == 1) {
            onShowRightWidget(1, 0);
            historyMsgListWidget->showHistory(m_strFGroupID, 1);
            setProperty("RightPushButtonRightX", 0);
        } else {
            // Switching the history off hands the panel to the video tab if that is open;
            // otherwise the group panel returns.
            msgHistoryPushButton->hide();
            if (!videoPushButton->isHidden())
                stackedWidget_2->setCurrentIndex(1);
            else
                onShowRightWidget(0, 0);
        }
    }
}

void KovChatGroupDlg::OnShowHistoryGroupNotice()
{
    // A value of 1 means the last tab was closed, so the history page is opened and the mark
    // reset. Otherwise an open video tab takes the panel, and failing that the group panel comes
    // back.
    if (property("RightPushButtonRightX").toInt() == 1) {
        onShowRightWidget(1, 0);
        setProperty("RightPushButtonRightX", 0);
        m_bElideNoticeOnResize = false;
    } else if (!videoPushButton->isHidden()) {
        stackedWidget_2->setCurrentIndex(1);
    } else {
        onShowRightWidget(0, 0);
        m_bElideNoticeOnResize = false;
    }
}

// Goes through the overload with a tab, which also forgets the open video link and closes the tab
// without the close mark's special handling.
void KovChatGroupDlg::closeVideoTab()
{
    onRightButtonClickedX(false, videoPushButton);
}

void KovChatGroupDlg::onRightButtonClickedX(bool)
{
    // sender() is set just while a signal is being delivered, so a direct call of this overload
    // does nothing.
    if (auto* tab = qobject_cast<QPushButton*>(sender()))
        closeTab(tab, true);
}

void KovChatGroupDlg::onRightButtonClickedX(bool, QPushButton* tab)
{
    m_strOpenVideoLink.clear();
    if (!tab)
        tab = qobject_cast<QPushButton*>(sender());
    if (tab)
        closeTab(tab, false);
}

void KovChatGroupDlg::closeTab(QPushButton* tab, bool byMark)
{
    tab->hide();
    m_bElideNoticeOnResize = false;
    const bool history = tab == msgHistoryPushButton;
    if (history) {
        // From the close mark the playback stops only while the video page plays.
        if (!byMark || videoWidget_2->videoState() == 7)
            Media()->StopPlaying();
    } else {
        videoWidget_2->releaseVideoWindow();
        videoWidget_2->stopPlayingVideo();
        videoWidget_2->stopRecordVideo();
        // Asked after playback and recording were told to stop, so this page's own use of the
        // devices does not have to count against enabling the buttons.
        if (Media()->MediaIdle())
            setRecordButtons(true);
    }
    // The other tab, when it is open, takes the panel.
    XPushButton* other = history ? videoPushButton : msgHistoryPushButton;
    // isHidden() asks about the tab's own state, so the answer does not depend on the window being
    // on screen. Page 1 is the video and page 0 the history: closing the history with the video
    // open selects 1.
    if (!other->isHidden()) {
        other->setChecked(true);
        if (byMark)
            onShowRightWidget(1, history ? 1 : 0);
        else
            stackedWidget_2->setCurrentIndex(history ? 1 : 0);
        return;
    }
    onShowRightWidget(0, 0);
    stackedWidget->setCurrentIndex(0);
    // Tells the history button and OnShowHistoryGroupNotice that the panel has no tab left and
    // must be opened anew.
    setProperty("RightPushButtonRightX", 1);
}

// ---- Media devices -----------------------------------------------------------------------------------

void KovChatGroupDlg::setRecordButtons(bool enabled)
{
    xLeftChatWidget->SetAudioEnable(enabled);
    xLeftChatWidget->SetVedioEnable(enabled);
}

void KovChatGroupDlg::slotMediaEvent(int type, int mediaType, const QString& text)
{
    GroupChatWindowServices* services = Media();
    const bool idle = services->MediaIdle();
    // In these events mediaType 2 stands for voice and 3 for video. Buttons are enabled again just
    // when the media are idle, so the end of one use does not unlock recording while another is
    // still running.
    switch (type) {
        case 3:
            if (mediaType == 3 && idle)
                xLeftChatWidget->SetVedioEnable(true);
            m_strPlayingAudioFile.clear();
            if (mediaType == 2)
                stopAudioAnimation(property("old_aTagID").toString());
            break;
        case 0:
            if (mediaType == 3)
                xLeftChatWidget->SetVedioEnable(false);
            break;
        case 4:
            // This name is the key for the rest of the recording: slotMediaRecordFinished and the
            // two send methods compare their file with it before they touch the recorded length.
            m_strRecordingFile = text;
            setRecordButtons(false);
            break;
        case 5:
            if ((mediaType == 2 || mediaType == 3) && idle) {
                setRecordButtons(true);
                services->ClaimMedia(nullptr, 0);
            }
            break;
        case 6:
            xLeftChatWidget->SetVedioEnable(false);
            break;
        case 7:
            xLeftChatWidget->SetAudioEnable(false);
            break;
        case 8:
        case 10:
            if (idle) {
                setRecordButtons(true);
                services->ClaimMedia(nullptr, 0);
            }
            break;
        case 9:
            setRecordButtons(false);
            break;
        default:
            break;
    }
}

void KovChatGroupDlg::slotMediaRecordFinished(const QString& file, int, int milliseconds)
{
    if (file != m_strRecordingFile)
        return;
    // Whole seconds, held between 1 and 60: 400 ms counts as 1, 12900 ms as 12 and 75000 ms as 60.
    m_iRecordSeconds = std::min(std::max(milliseconds / 1000, 1), 60);
}

void KovChatGroupDlg::slotStartVedio()
{
    Media()->ClaimMedia(this, 2);
}

void KovChatGroupDlg::CloseAudioOrVedioOrVoIP()
{
    GroupChatWindowServices* services = Media();
    // Plain playback is not interrupted. Voice recording is cancelled and the video tab closed in
    // either case, because closing that tab is what stops a video recording or preview.
    if (services->IsRecording() || services->IsPreviewing()) {
        onCancelAudioRec();
        onRightButtonClickedX(false, videoPushButton);
    }
}

void KovChatGroupDlg::onCancelAudioRec()
{
    xLeftChatWidget->cancelAudioRecord();
}

// ---- Other input -------------------------------------------------------------------------------------

void KovChatGroupDlg::onMousePressedChatBaseDlg(const QString& id)
{
    if (id == m_strFGroupID)
        xLeftChatWidget->hideFaceWidget();
}

void KovChatGroupDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The input box: its emotion pictures count as their codes, other pictures not at all.
        QTextDocument plain;
        plain.setHtml(EmotionImgToCode(xLeftChatWidget->richTextWidget->textEdit->toHtml()));
        // An empty input box skips the question. If the user declines, the event stops here and
        // the window stays open; a confirmed Escape goes on to the base class like any other key.
        if (!plain.toPlainText().isEmpty() &&
            !Media()->Ask(nullptr, Said("关闭提示"), Said("您按下ESC键，确认关闭聊天窗口吗？"))) {
            event->ignore();
            return;
        }
    }
    BChatDialog::keyPressEvent(event);
}

}  // namespace KOVXU
