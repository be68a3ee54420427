// The chat window's media side: voice messages played in the message view (with their anchors'
// play animation and the automatic playing of the next registered voice), video messages in the
// video page, the record, video and call buttons kept in step with the media manager, and the
// voice call hosted in the call page with its status lines.
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>
#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

ChatWindowServices* Media()
{
    return ChatWindowServices::instance();
}

QString MediaText(const char* text)
{
    return QString::fromUtf8(text);
}

const char kVoiceLinkScheme[] = "ChatAudioFileUrl";
const char kVideoLinkScheme[] = "ChatVideoFileUrl";

// The 36 characters of the message id that start 6 after the first `word` of the link.
QString MessageIdOf(const QString& link, const QString& word)
{
    const int at = link.indexOf(word);
    return at < 0 ? QString() : link.mid(at + 6, 36);
}

QString WithoutFileScheme(QString path)
{
    return path.remove(QStringLiteral("file:///"));
}

// A script argument: the anchor name between single quotes.
QString ScriptArgument(QString text)
{
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
}

// The name of a voice file without the audio folder, for the comparisons without case.
QString VoiceName(const QString& path, const QString& folder)
{
    QString name = path;
    if (!folder.isEmpty() && name.startsWith(folder, Qt::CaseInsensitive))
        name = name.mid(folder.size());
    while (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        name = name.mid(1);
    return name;
}

int IndexWithoutCase(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}  // namespace

// ---- Voice messages ---------------------------------------------------------------------------

void KovChatDlg::runAudioScript(const QString& function, const QString& anchor)
{
    const QString script = function + QStringLiteral("('") + ScriptArgument(anchor) + QStringLiteral("')");
    if (anchor.contains(QLatin1String("audioHistory"))) {
        msgHistoryTab->webFrame()->evaluateJavaScript(script);
        return;
    }
    msgWidget->msgListWidget->flushInserts();  // the voice's row may still wait for the page
    msgWidget->msgListWidget->webView->page()->mainFrame()->evaluateJavaScript(script);
}

void KovChatDlg::onClickedLinkUrl_toPalyAudio(const QString& scheme, const QString& link)
{
    QString file = WithoutFileScheme(link);
    file.remove(QRegularExpression(QStringLiteral("____audio_[0-9]*")));
    // A click on the voice that plays means stop: that ends the automatic chain too.
    m_bAutoPlayEnabled = !(sender() && Media()->PlayingAudioFile() == file);
    m_bKeepAutoPlaying = true;
    if (scheme != QLatin1String(kVoiceLinkScheme))
        return;
    const QString messageId = MessageIdOf(link, QStringLiteral("Audio"));
    CMessage stored;
    if (Media()->GetMessageByIndex(MakeOneToOneMessageIndex(messageId, m_target), stored) != 0 ||
        stored.m_multiMediaInfo.m_strUUID.isEmpty()) {
        QToolTip::showText(QCursor::pos(), MediaText("非常抱歉，将要播放的音频资源加载失败了！"));
        return;
    }
    const QStringList parts = link.split(QStringLiteral("____"));
    QString anchor;
    if (parts.size() == 2) {
        anchor = parts.at(1);
        file = parts.at(0);
    } else {
        file = link;
    }
    file = WithoutFileScheme(file);
    setProperty("aTagID", anchor);
    int code = 0;
    // No sound output device: the clip plays all the same (the play engine plays it into its
    // silent output, the view shows its progress), and a user who clicked it to play is told why
    // he hears nothing. Automatic plays (a timer's, or an arrival's) tell nobody.
    const bool noOutput = !Media()->CheckPlayConflict(code);
    if (noOutput) {
        const int playing = Media()->PlayingType();
        code = playing == 2 ? 1 : playing == 3 ? 2 : 0;
    }
    const bool clicked = sender() && !qobject_cast<QTimer*>(sender());
    if (code == 1 || code == 2) {
        m_bAutoPlayEnabled = false;
        if (code == 2) {
            Videotab->stopPlayingVideo();
        } else {
            Media()->StopPlaying();
            if (!anchor.isEmpty()) {
                const QString old = property("old_aTagID").toString();
                runAudioScript(QStringLiteral("fnStopAudioOne"), old);
                if (old.contains(QLatin1String("audioHistory")))
                    msgHistoryTab->setPlayingAudioTag(QString());
                else
                    msgWidget->msgListWidget->stopAudioProgress();
            }
        }
        if (property("aTagID").toString() == property("old_aTagID").toString())
            return;
    }
    if (noOutput && clicked)
        Media()->ShowMessage(this, MediaText("提示"), MediaText("请检测您的音频设备是否可用！"), 2);
    Media()->PlayAudio(file);
    m_strPlayingAudio = file;
    if (!anchor.isEmpty()) {
        runAudioScript(QStringLiteral("fnStartAudioOne"), anchor);
        if (anchor.contains(QLatin1String("audioHistory")))
            msgHistoryTab->setPlayingAudioTag(anchor);
        else
            msgWidget->msgListWidget->startAudioProgress(messageId);
        setProperty("old_aTagID", anchor);
    }
}

void KovChatDlg::playByName(const QString& path)
{
    const int index = IndexWithoutCase(m_listAudioNames, VoiceName(path, m_strAudioFolder));
    if (index < 0)
        return;
    const QString link = QStringLiteral("file:///") + path + QStringLiteral("____audio_") +
                         QString::number(m_listAudioAnchors.value(index));
    onClickedLinkUrl_toPalyAudio(QLatin1String(kVoiceLinkScheme), link);
}

void KovChatDlg::maybeAutoPlayArrived(const QString& path)
{
    if (!isActiveWindow() || Media()->PlayingType() != 0)
        return;
    if (IndexWithoutCase(m_listAudioNames, VoiceName(path, m_strAudioFolder)) < 0)
        return;
    if (m_bKeepAutoPlaying && m_bAutoPlayEnabled)
        playByName(path);
}

void KovChatDlg::slotAutoPlay()
{
    if (!isActiveWindow())
        return;
    const QString name = VoiceName(m_strLastFinishedAudio, m_strAudioFolder);
    const int index = IndexWithoutCase(m_listAudioNames, name);
    if (index < 0 || index + 1 >= m_listAudioNames.size())
        return;
    QString folder = m_strAudioFolder;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    playByName(folder + m_listAudioNames.at(index + 1));
}

void KovChatDlg::slotStopReceiveAndAutoPalyAudio()
{
    m_bKeepAutoPlaying = false;
}

void KovChatDlg::slotStopAutoPlayAudio()
{
    m_bAutoPlayEnabled = false;
}

// ---- Media events -----------------------------------------------------------------------------

bool KovChatDlg::mediaIdle()
{
    return !Media()->MediaBusy();
}

void KovChatDlg::setMediaButtons(bool audio, bool video, bool call)
{
    msgWidget->SetAudioEnable(audio);
    msgWidget->SetVedioEnable(video);
    AudioVedioSetVoIP(call);
}

void KovChatDlg::slotMediaEvent(int event, int type, const QString& file)
{
    const bool audio = type == 2;
    const bool video = type == 3;
    switch (event) {
        case 0:
            if (video) {
                msgWidget->SetVedioEnable(false);
                AudioVedioSetVoIP(false);
            }
            break;
        case 3: {
            if (video && mediaIdle()) {
                msgWidget->SetVedioEnable(true);
                AudioVedioSetVoIP(true);
            }
            m_strPlayingAudio.clear();
            if (!audio)
                break;
            const QString old = property("old_aTagID").toString();
            runAudioScript(QStringLiteral("fnStopAudioOne"), old);
            if (old.contains(QLatin1String("audioHistory")))
                msgHistoryTab->setPlayingAudioTag(QString());
            else
                msgWidget->msgListWidget->stopAudioProgress();
            if (m_bAutoPlayEnabled && !old.contains(QLatin1String("audioHistory"))) {
                m_strLastFinishedAudio = file;
                m_autoPlayTimer.start();
                m_reportReleaseTimer.start();
            }
            break;
        }
        case 4:
            m_strRecordedFile = file;
            setMediaButtons(false, false, false);
            break;
        case 5:
            if ((audio || video) && mediaIdle()) {
                setMediaButtons(true, true, true);
                Media()->ClaimMedia(nullptr, 0);
            }
            break;
        case 6:
            msgWidget->SetVedioEnable(false);
            AudioVedioSetVoIP(false);
            break;
        case 7:
            msgWidget->SetAudioEnable(false);
            AudioVedioSetVoIP(false);
            break;
        case 8:
            if (mediaIdle()) {
                setMediaButtons(true, true, true);
                Media()->ClaimMedia(nullptr, 0);
            }
            break;
        case 9:
            setMediaButtons(false, false, false);
            break;
        case 10:
            if (mediaIdle()) {
                msgWidget->SetVedioEnable(true);
                msgWidget->SetAudioEnable(true);
                QTimer::singleShot(1500, this, [this] { AudioVedioSetVoIP(true); });
                Media()->ClaimMedia(nullptr, 0);
            }
            break;
        default:
            break;
    }
    if (m_bBlacklisted)
        setBlockedLook(true);
}

void KovChatDlg::slotMediaRecordFinished(const QString& file, int, int milliseconds)
{
    if (file != m_strRecordedFile)
        return;
    m_iRecordedSeconds = qBound(1, milliseconds / 1000, 60);
}

// ---- Video messages ---------------------------------------------------------------------------

void KovChatDlg::onClickedLinkUrl_toPalyVideo(const QString& scheme, const QString& link)
{
    if (scheme != QLatin1String(kVideoLinkScheme))
        return;
    onShowRightWidget(1, 2);
    m_strCurrentVideoLink = link;
    // The message id is the video file's base name, wherever the user's folder lies.
    const QString messageId = QFileInfo(WithoutFileScheme(link)).baseName();
    CMessage stored;
    if (Media()->GetMessageByIndex(MakeOneToOneMessageIndex(messageId, m_target), stored) != 0 ||
        stored.m_multiMediaInfo.m_strUUID.isEmpty()) {
        Media()->ShowMessage(this, MediaText("提示"), MediaText("此视频已被您删除，无法进行播放"), 1);
        return;
    }
    const QString file = WithoutFileScheme(link);
    int code = 0;
    if (!Media()->CheckVideoPlayConflict(Videotab->videoWindowId(), code)) {
        QToolTip::showText(QCursor::pos(), MediaText("您正在录制视频，暂时不可以播放视频，\n请稍后再试"));
        return;
    }
    if (!QFileInfo::exists(file) && Media()->MyStatus() == 8) {
        QToolTip::showText(QCursor::pos(), MediaText("您已经处于离线状态，暂时无法进行下载"));
        return;
    }
    onShowRightWidget(1, 2);
    msgWidget->SetVedioEnable(false);
    m_bAutoPlayEnabled = false;
    Videotab->PlayVideo(file, QStringList() << messageId << m_target << QStringLiteral("friend"));
}

void KovChatDlg::slotDownloadVideoFile(const QStringList& data)
{
    if (data.size() < 2)
        return;
    // A download that cannot start says so rather than waiting at 0 %.
    if (Media()->RequestDownloadVideo(data.at(0), data.at(1)) != 0) {
        Videotab->showDownloadFailure();
        return;
    }
    Videotab->setVideoDownloadingState();
}

void KovChatDlg::onSendRecordedVideoFile(const QString& snapshot, const QString& file,
                                         const QString& messageId)
{
    if (isBlackListBlocked())
        return;
    if (Media()->IsOffline()) {
        Media()->ShowTip(this, MediaText("提示"),
                         MediaText("您已经处于离线状态，暂时无法发送视频文件，请上线后再次尝试！"), 2);
        close();
        return;
    }
    const QString html =
        QStringLiteral(
            "<a onfocus=\"this.blur()\" href=\"ChatVideoFileUrl://URLLINK//%1\">"
            "<img width=\"150px\" src = \"%2\" /> </a>")
            .arg((QStringLiteral("file:///") + file).toHtmlEscaped(),
                 (QStringLiteral("file:///") + GetVideoThumbnailPath(snapshot, 150, true)).toHtmlEscaped());
    msgWidget->appendSentVideo(html, messageId);
    rememberOwnFile(file);
    MessageSendMsgRequest request = baseRequest(messageId, peerAddress());
    request.m_strVideo = file;
    request.m_strVideoFrame = snapshot;
    if (!file.isEmpty() && file == m_strRecordedFile) {
        request.m_strPlayTime = QString::number(qBound(1, m_iRecordedSeconds, 60));
        m_iRecordedSeconds = 0;
        m_strRecordedFile.clear();
    }
    Media()->SendOneToOneMessage(request);
    m_iVideoState = 1;
    Videotab->setVideoUploadingState(snapshot);
    m_strCurrentVideoLink.clear();
    markSent();
}

void KovChatDlg::onMessageMultiMediaFileUploadEvent(const CMessage& message, int result, bool videoSnap)
{
    if (message.m_multiMediaInfo.GetType() != 3)
        return;
    if (videoSnap) {
        if (result != 0) {
            m_iVideoState = 2;
            Videotab->setUploadFailed();
            if (mediaIdle())
                setMediaButtons(true, true, true);
        } else {
            m_iVideoState = 1;
        }
        return;
    }
    const QString shown = Videotab->videoFilePath();
    const QString file = message.m_multiMediaInfo.m_strSrcFile;
    if (!shown.isEmpty() && shown.compare(file, Qt::CaseInsensitive) == 0) {
        if (result != 0) {
            m_iVideoState = 2;
            Videotab->setUploadFailed();
        } else {
            m_iVideoState = 3;
            if (m_strCurrentVideoLink.isEmpty())
                onClickedRightPushButtonRightX(false, pushButtonVideo);
        }
    }
    if (mediaIdle())
        setMediaButtons(true, true, true);
}

void KovChatDlg::slotNetStatus(int status)
{
    if ((status == -1 || status == 2) && m_iVideoState == 1)
        Videotab->setUploadFailedOffline();
}

void KovChatDlg::slotStartVedio()
{
    Media()->ClaimMedia(this, 2);
}

// ---- Calls ------------------------------------------------------------------------------------

void KovChatDlg::startCall()
{
    voipcallwidget->setCallInfo(CreateUuidString(), m_target);
    m_bHermit = false;
    OnCloseRightWidget();
    m_bCallRunning = true;
    const int before = stackedWidget_2->currentIndex();
    layoutRightPanel(3);
    if (before != 3) {
        stackedWidget_2->setCurrentIndex(3);
        voipTabButton->setChecked(true);
    }
    onSetVoipCallButtonEnabled(false);
    m_bEndedByMe = false;
    emit rqustVcCll();
}

void KovChatDlg::onSetVoipCallButtonEnabled(bool enabled)
{
    Media()->SetMediaUnlocked(enabled);
    m_bCallButtonDisabled = !enabled;
    form().voipButton->setEnabled(enabled);
}

void KovChatDlg::slotDisableVoipButton(bool running, bool peerUnknown)
{
    onSetVoipCallButtonEnabled(!running);
    m_bCallRunning = running;
    m_bGenericCallHead = peerUnknown;
    showPeerHead(QString());
    emit signalVoipStarted(running);
}

void KovChatDlg::OnVoipStyleChanged(int style)
{
    switch (style) {
        case 0:
            if (m_bHermit) {
                m_bHermit = false;
                Media()->StartFriendHermitTimer(m_target);
            }
            slotDisableVoipButton(false, false);
            if (m_bRestoreBlockedPending) {
                m_bRestoreBlockedPending = false;
                emit signalRestoreBlockedStatus(m_target, m_blockedSummary);
            }
            onClickedRightPushButtonRightX(false, voipTabButton);
            break;
        case 1:
        case 2:
            slotDisableVoipButton(true, true);
            break;
        case 3:
            m_bEndedByMe = false;
            slotDisableVoipButton(true, true);
            if (Media()->MediaRecordingOrPreviewing()) {
                layoutRightPanel(3);
                stackedWidget_2->setCurrentIndex(3);
                voipTabButton->setChecked(true);
            }
            QApplication::alert(this);
            break;
        case 4:
            m_bHermit = true;
            Media()->MarkFriendHermit(m_target);
            slotDisableVoipButton(true, false);
            break;
        default:
            break;
    }
}

void KovChatDlg::OnGetRecordVideoStatus(bool& busy)
{
    QString warning;
    switch (Videotab->videoState()) {
        case 1:
            warning = MediaText("接听将关闭视频预览窗口哦。");
            break;
        case 3:
            warning = MediaText("接听将终止当前的视频录制哦。");
            break;
        case 6:
        case 7:
            warning = MediaText("接听将终止当前的视频播放哦。");
            break;
        default:
            break;
    }
    busy = !warning.isEmpty();
    voipcallwidget->setMediaWarning(warning);
}

void KovChatDlg::OnCloseRightWidget()
{
    m_bRestoreBlockedPending = false;
    if (!pushButtonVideo->isHidden())
        onClickedRightPushButtonRightX(false, pushButtonVideo);
}

void KovChatDlg::switchRightPanel(int kind)
{
    if (kind != 3)
        return;
    layoutRightPanel(3);
    stackedWidget_2->setCurrentIndex(3);
    voipTabButton->setChecked(true);
}

void KovChatDlg::handleVoipFromMainWindow(int action)
{
    voipcallwidget->setCallInfo(CreateUuidString(), m_target);
    switch (action) {
        case 0:
            voipcallwidget->slt_Reject();
            break;
        case 3:
            voipcallwidget->setStyle(3);
            break;
        case 4:
            voipcallwidget->slt_Accept();
            break;
        default:
            break;
    }
}

void KovChatDlg::addVoipSessionId(int id)
{
    voipcallwidget->setSessionId(id);
}

void KovChatDlg::slotHasInvateVoip()
{
    Media()->SaveCallSession(m_target);
    emit updateSessionList(m_target);
}

void KovChatDlg::OnVoipStatusChanged(int code)
{
    if (msgWidget)
        OnShowVoipStatus(code, QString());
}

void KovChatDlg::OnShowVoipNoteAndTime(int code, const QString& text, bool endedByMe)
{
    m_bEndedByMe = endedByMe;
    OnShowVoipStatus(code, text);
}

void KovChatDlg::OnShowVoipStatus(int code, const QString& text)
{
    QString line;
    bool own = false;
    switch (code) {
        case 1:
            line = MediaText("无人接听");
            break;
        case 2: {
            const QString time = text.isEmpty() ? QStringLiteral("00:00") : text;
            const QString prefix =
                m_bEndedByMe ? MediaText("您中止了语音通话，") : MediaText("对方中止了语音通话，");
            const QStringList parts = time.split(QLatin1Char(':'));
            if (parts.size() < 3)
                line = MediaText("%1 通话时长：%2分%3秒").arg(prefix, parts.value(0), parts.value(1));
            else
                line = MediaText("%1 通话时长：%2小时%3分%4秒")
                           .arg(prefix, parts.at(0), parts.at(1), parts.at(2));
            own = m_bEndedByMe;
            break;
        }
        case 3:
            line = MediaText("呼叫失败");
            break;
        case 4:
            line = MediaText("您取消了呼叫");
            own = true;
            break;
        case 5:
            line = MediaText("未接来电");
            break;
        case 6:
            line = MediaText("好友方网络不支持语音通话");
            break;
        case 7:
            line = MediaText("好友客户端不支持语音通话");
            break;
        case 8:
            line = MediaText("呼叫超时");
            break;
        case 9:
            line = MediaText("对方不在线");
            Media()->SetFriendOffline(m_target);
            break;
        case 10:
            line = MediaText("好友忙");
            break;
        default:
            break;
    }
    if (!m_bHasBeenDestroyed)
        msgWidget->appendReceivedMsg(line, QString(), own, CreateUuidString());
    if (m_bRestoreBlockedPending) {
        m_bRestoreBlockedPending = false;
        emit signalRestoreBlockedStatus(m_target, m_blockedSummary);
    }
    onClickedRightPushButtonRightX(false, voipTabButton);
    Media()->SaveNotice(m_target, line, -1, false);
}

// ---- Stopping media on request ----------------------------------------------------------------

void KovChatDlg::CloseAudioOrVedioOrVoIP()
{
    if (!Media()->MediaRecordingOrPreviewing())
        return;
    CancelAudioRec();
    OnCloseRightWidget();
}

void KovChatDlg::CancelAudioRec()
{
    msgWidget->cancelAudioRecord();
}

}  // namespace KOVXU
