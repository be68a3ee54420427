/*
 * Turns sent and received messages into HTML blocks, hands them to the message list, and relays
 * the signals of the input panel, the recorder and the list to the chat window. m_iChatMode steers
 * it: 0 is a one-to-one chat, 1 a group chat, and the initial -1 shows no own messages. Received
 * voice clips and pictures take two passes: the first appends a block and queues a download item,
 * a later one with the same message id fills that block. Voice blocks, sent or received, draw
 * their numbers from one counter kept in the property aTagCounter.
 */
#include "client/UI/Chat/MsgChatWidget.h"

#include "client/UI/Base/MsgListWidget/MsgTemplates.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/MsgListWidget/MsgViewHtml.h"
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextCursor>
#include <QtWebKit/QWebElement>

#include <algorithm>

namespace KOVXU {

namespace {

// Stands between scheme and data in the links built here. The video and picture blocks spell it
// out in their own markup, so a change has to be made there too.
const char kLink[] = "://URLLINK//";
const char kAudioScheme[] = "ChatAudioFileUrl";
const char kChartletFolder[] = "../Resources/Chartlet/";
const char kCameraBackground[] = "../Resources/Skins_1/Background/Camera_Bg.png";
const char kGpsPicture[] = "../Resources/Skins_1/Background/gps.png";
const char kDefaultPicture[] = "Skins_1/Icon/btn_DefaultPic.png";

// The server's clock, or the machine's before the server has told its time.
QString Now()
{
    const QDateTime server = GetServerDateTime();
    return (server.isValid() ? server : QDateTime::currentDateTime())
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString AudioLink(const QString& tail)
{
    return QString::fromLatin1(kAudioScheme) + QString::fromLatin1(kLink) + tail;
}

QString FailedAudioLink(const QString& messageId)
{
    // Carries the message id where a file path would stand: for id 42 the data after the marker is
    // DownLoadFailed_|+|_42.
    return AudioLink(QStringLiteral("DownLoadFailed_|+|_") + messageId);
}

// The voice block of the template without its link place holder.
QString VoiceBlock(int seconds, const QString& messageId, int n, bool showPlayTime)
{
    // The link is left out because it is supplied afterwards under the message id, by
    // updateAudioElement or addDownloadItem.
    QString html = VoiceTemplateArgs(QString::fromLatin1(kVoiceTemplatePath))
                       .FillVoiceTemplate(QString::number(seconds), messageId, n, showPlayTime, false);
    html.remove(QStringLiteral("@audio_Href@"));
    return html;
}

// The video block: the link to the clip over its thumbnail.
QString VideoBlock(const QString& clip, const QString& thumbnail, bool group)
{
    // One arg() call fills the three markers in a single pass, so a percent sign and digit inside
    // a path are not taken for a marker. The group flag changes just the white space before src.
    return QStringLiteral(
               "<a onfocus=\"this.blur()\" href=\"ChatVideoFileUrl://URLLINK//%1\" ><img "
               "width=\"150px\" %3src = \"%2\" /> </a>")
        .arg(msgview::EscapeAttribute(msgview::LinkData(QStringLiteral("file:///") + clip)),
             msgview::FileUrlAttribute(thumbnail), group ? QString() : QStringLiteral(" "));
}

QString VideoThumbnail(const QString& messageId)
{
    QString frame = GetVideoFramePath(messageId);
    // No frame: the camera background itself, never a thumbnail written into the resources.
    if (!IsFileExist(frame))
        return msgview::AbsolutePath(QString::fromLatin1(kCameraBackground));
    return msgview::AbsolutePath(GetVideoThumbnailPath(frame, 150, true));
}

// A location share: the map picture, then the label, a link only for a web address.
QString LocationBlock(const QString& label, const QString& address)
{
    // The label is escaped before either branch uses it. An address with another scheme, or with
    // none, leaves the label as plain text. Trimming comes first so that a leading blank does not
    // hide the scheme.
    const QString shown =
        (label.isEmpty() ? QCoreApplication::translate("MsgChatWidget", "位置分享") : label).toHtmlEscaped();
    const QString picture =
        QStringLiteral("<img src=\"%1\">").arg(msgview::FileUrlAttribute(QString::fromLatin1(kGpsPicture)));
    const QString trimmed = address.trimmed();
    if (trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return picture +
               QStringLiteral("<a href=\"%1\">%2</a>").arg(msgview::EscapeAttribute(trimmed), shown);
    return picture + shown;
}

// The message id (%1) names three elements: the root, the picture box and the progress bar, which
// starts at width 0. appendRecvMessage looks for the _PicRoot element to learn whether the block
// is already shown, so the suffix must stay the same in both places. The body text (%2) goes below
// the picture.
QString PictureDownloading()
{
    const QString tabs(7, QLatin1Char('\t'));
    return QStringLiteral(
               "<div id='%1_PicRoot'><div id='%1_DEFAULTPIC' style='margin:1px 0px 5px "
               "8px;float:left;width:121px;height:97px;background-image:url(images/pick.png);"
               "background-repeat:no-repeat'>") +
           tabs +
           QStringLiteral(
               "  <div id='%1_Pic_process' style='margin:84px 0px 2px "
               "6px;background-color:#FF9933;width:0px;height:8px;font-size:0'></div>") +
           tabs + QStringLiteral("  </div><div  style='width:121px;height:97px;'></div></div><div>%2</div>");
}

QString PictureDownloadingBlock(const QString& messageId, const QString& body)
{
    // Both values go into one arg() call: with two chained calls, a message id containing %2 would
    // be filled with the body.
    return PictureDownloading().arg(msgview::EscapeAttribute(messageId), body);
}

// Asks the reader for the size alone instead of loading the picture. With an empty format
// QImageReader detects the type itself. A size that cannot be read comes back as 0 by 0, which
// ScaleToHalfWidth turns into a square.
void PictureSizeOf(const QString& path, int& w, int& h)
{
    const QString format = GetImageFormat(path);
    QImageReader reader(path, format.isEmpty() ? QByteArray() : format.toLatin1());
    const QSize size = reader.size();
    w = size.isValid() ? size.width() : 0;
    h = size.isValid() ? size.height() : 0;
}

}  // namespace

namespace chatarea {

QString BodyConversion(const QString& text)
{
    QString body = CloseOpenDirections(text);
    // The ampersand goes first, or the ampersands of the entities written for the other characters
    // would be escaped a second time.
    body.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
    body.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    // After the angle brackets have been escaped, or the break tag itself would be shown as text.
    body.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return body;
}

QString ChartletPicture(const QString& ttid)
{
    return msgview::ChartletMarkup(ttid);
}

// Limits the width and keeps the proportions; the height has no limit of its own. With half = 300,
// a picture of 800 by 600 becomes 300 by 225 (600 * 300 / 800), while one of 200 by 900 keeps its
// size. An unknown size gives 300 by 300.
void ScaleToHalfWidth(int w, int h, int half, int& width, int& height)
{
    if (w <= 0 || h <= 0) {
        width = height = half;
        return;
    }
    if (w > half) {
        width = half;
        height = h * half / w;
        return;
    }
    width = w;
    height = h;
}

}  // namespace chatarea

MsgChatWidget::MsgChatWidget(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    // Set before setWarningVisible, which reads it. While it is -1 that method leaves the hide
    // button alone, so the button is hidden separately below.
    m_iChatMode = -1;
    setWarningVisible(false);
    // Filtered on the list and on its web view, since a press over the page goes to the inner
    // widget. See eventFilter.
    msgListWidget->installEventFilter(this);
    if (msgListWidget->webView)
        msgListWidget->webView->installEventFilter(this);
    toolButtonHideWaring->hide();
    recordWidget_0->hide();

    connect(msgListWidget, &MsgListWidget::signalClickedLinkUrl, this, &MsgChatWidget::onViewLink);
    connect(msgListWidget, &MsgListWidget::signalShareFriend, this,
            &MsgChatWidget::signalShareFriendChatWidget);
    connect(msgListWidget, &MsgListWidget::signalShareWeibo, this, &MsgChatWidget::signalShareBroadcast);
    connect(msgListWidget, &MsgListWidget::signalLoadFinished, this, &MsgChatWidget::signalLoadFinished);
    connect(msgListWidget, &MsgListWidget::signalDoubleMsgBody, this, &MsgChatWidget::slotGetMessageBody);
    // Shown first, then handed to the window for sending.
    connect(richTextWidget, &RichInputWidget::signalToSendedContent, this,
            &MsgChatWidget::onClickedSendPushButton);
    connect(richTextWidget, &RichInputWidget::signalToSendedContent, this,
            &MsgChatWidget::signalToSendedText);
    connect(richTextWidget, &RichInputWidget::signalClickInputWidgetButton, this,
            &MsgChatWidget::signalClickButtonAtInputWidget);
    connect(richTextWidget, &RichInputWidget::signalClickInputWidgetButton, this,
            &MsgChatWidget::slotClickInputWidgetRecordAudioButton);
    connect(richTextWidget, &RichInputWidget::signalSendEmojiFile, this, &MsgChatWidget::slotSendEmojiFile);
    connect(richTextWidget, &RichInputWidget::signalChartletLocalShow, this,
            &MsgChatWidget::onAppendChartletMsg);
    connect(richTextWidget, &RichInputWidget::signalTransfer, this, &MsgChatWidget::slotMsgChatEmitTransfer);
    // Qt calls slots in the order they were connected, so a recorded clip, like a typed text, is
    // shown before the window is told to send it.
    connect(recordWidget_0, &AudioRecordWidget::signalToSendedVoiceRecordFile, this,
            &MsgChatWidget::onSendVoiceRecordFile);
    connect(recordWidget_0, &AudioRecordWidget::signalToSendedVoiceRecordFile, this,
            &MsgChatWidget::signalToSendedVoiceRecordFile_2);
    connect(toolButtonHideWaring, &QToolButton::clicked, this,
            &MsgChatWidget::slot_toolButtonHideWaring_clicked);
    setProperty("aTagCounter", 0);
}

MsgChatWidget::~MsgChatWidget() = default;

void MsgChatWidget::setViewAccount(const QString& account)
{
    msgListWidget->setFriendSysID(account);
}

void MsgChatWidget::setViewGroupId(const QString& groupId)
{
    msgListWidget->setGroupID(groupId);
}

// The counter restarts together with the emptied page; restarting it while voice blocks are still
// shown would give new blocks numbers already in use.
void MsgChatWidget::resetView()
{
    msgListWidget->clearView();
    setProperty("aTagCounter", 0);
}

int MsgChatWidget::anchorCounter() const
{
    return property("aTagCounter").toInt();
}

// In a group the user appears under the nickname held for that group, elsewhere under the general
// display name.
QString MsgChatWidget::ownName() const
{
    return m_iChatMode == 1 ? m_strMyNickName : ChatWindowServices::instance()->MyShowName();
}

int MsgChatWidget::halfWidth() const
{
    return static_cast<int>(msgListWidget->width() * 0.5);
}

// The width limit is half of the list's width at the moment of the call.
void MsgChatWidget::displaySize(const QString& path, int& width, int& height) const
{
    int w = 0;
    int h = 0;
    PictureSizeOf(path, w, h);
    chatarea::ScaleToHalfWidth(w, h, halfWidth(), width, height);
}

// Shows a message on the user's own side. The kinds passed here are 0 for text and pictures, 2 for
// voice, 3 for video and 4 for chartlets, the same numbers appendRecvMessage uses for the last
// three. In a mode other than 0 or 1 nothing is appended.
void MsgChatWidget::appendOwn(const QString& time, const QString& html, int kind, const QString& messageId,
                              bool share)
{
    if (m_iChatMode == 0)
        msgListWidget->appendMsgContent(true, time, html, ownName(), kind, messageId, share);
    else if (m_iChatMode == 1)
        msgListWidget->appendMsgContentByUsedGroupChat(true, time, html, ownName(), kind, messageId, share);
}

void MsgChatWidget::onClickedSendPushButton(const QString& messageId, const QString& text,
                                            const QString& picture)
{
    if (text.isEmpty() && picture.isEmpty())
        return;
    const QString time = FormatChatTime(Now());
    // Text is escaped first and emotion codes are replaced after that; the other way round the
    // picture tags would be escaped too.
    QString body = ReplaceEmotionCodes(chatarea::BodyConversion(text), true);
    if (!picture.isEmpty()) {
        const QString absolute = QFileInfo(picture).absoluteFilePath();
        int width = 0;
        int height = 0;
        displaySize(absolute, width, height);
        if (!body.isEmpty())
            body.prepend(QStringLiteral("<br/>"));
        // The block shows a copy named after the message id, while its link leads to the original
        // file. The shown picture therefore does not depend on the original staying in place. A
        // copy that already exists is used as it is.
        const QString folder = GetClientPath(kPathUserImage, ChatWindowServices::instance()->MyUserId());
        const QString copy = folder + messageId + QStringLiteral(".png");
        if (!IsFileExist(copy)) {
            QDir().mkpath(folder);
            // With an empty folder the copy's name would be a relative path, so this counts as a
            // failed copy.
            if (folder.isEmpty() || !CopyLocalFile(absolute, copy)) {
                RCS_LOG(1, "MsgChatWidget::onClickedSendPushButton", "%s", "Copy file failed!");
                return;
            }
        }
        QString link = msgview::LinkData(absolute);
        // A bare # would start the URL's fragment and cut the path off there.
        link.replace(QLatin1Char('#'), QLatin1String("%23"));
        body.prepend(
            QStringLiteral("<a onfocus=\"this.blur()\" href=\"ChatImageFileUrl://URLLINK//%1\" ><img  "
                           "width=\"%3\" height=\"%4\" class='cls_forscale' src=\"%2\" /> </a>")
                .arg(msgview::EscapeAttribute(link), msgview::FileUrlAttribute(copy))
                .arg(width)
                .arg(height));
    }
    appendOwn(time, body, 0, messageId, true);
}

// The path is taken relative to the chartlet folder. The name is checked but not used in the
// markup.
void MsgChatWidget::onAppendChartletMsg(const QString& messageId, const QString& name, const QString& path)
{
    if (name.isEmpty() || path.isEmpty())
        return;
    const QString html = QStringLiteral("<img src=\"%1\">")
                             .arg(msgview::FileUrlAttribute(QString::fromLatin1(kChartletFolder) + path));
    appendOwn(FormatChatTime(Now()), html, 4, messageId, false);
}

void MsgChatWidget::onSendVoiceRecordFile(const QString& file, const QString& messageId)
{
    const QString time = FormatChatTime(Now());
    // The block and its link must carry the same number, so it is read once and the counter is
    // raised after both are done. With a counter of 3 the link ends in ____audio_3 and the next
    // voice block gets 4.
    const int n = anchorCounter();
    appendOwn(time, VoiceBlock(recordWidget_0->recordSeconds(), messageId, n, true), 2, messageId, true);
    // After appendOwn, because the link is set on the block found by message id.
    msgListWidget->updateAudioElement(
        messageId, AudioLink(QStringLiteral("file:///%1____audio_%2").arg(msgview::LinkData(file)).arg(n)),
        true);
    setProperty("aTagCounter", n + 1);
}

// The markup is passed on as it comes, so escaping is the caller's part.
void MsgChatWidget::appendSentVideo(const QString& html, const QString& messageId)
{
    appendOwn(FormatChatTime(Now()), html, 3, messageId, true);
}

// Handles both the first showing of a message and the later result of its download, told apart by
// whether file names are filled in. The order of the tests matters: voice and video with a file
// come first, then chartlets, then voice without a file. Pictures, locations and text share the
// end, where a non-empty body is appended.
void MsgChatWidget::appendRecvMessage(const CMessage& message, const QString& senderName)
{
    const CMultiMediaInfo& media = message.m_multiMediaInfo;
    const int type = media.m_eType;
    const QString& id = message.m_strMsgID;
    // A message without a readable time is shown at the time it is shown.
    QString time = FormatChatTime(message.m_strTime);
    if (time.isEmpty())
        time = FormatChatTime(Now());
    // Peer text is escaped in every branch, before emotion codes become pictures.
    const QString renderedBody = msgListWidget->shownText(id, message.m_strBody);

    if (!media.m_strSrcFile.isEmpty() || !media.m_strThumbnailFile.isEmpty()) {
        // The voice block was appended when the message first came, so just its link changes: to
        // the file, or to the failure link carrying the message id.
        if (type == 2) {
            const QString link = media.m_bDownloadOk ? AudioLink(QStringLiteral("file:///") +
                                                                 msgview::LinkData(media.m_strSrcFile) +
                                                                 QStringLiteral("____"))
                                                     : FailedAudioLink(id);
            msgListWidget->updateAudioElement(id, link, false);
            return;
        }
        if (type == 3) {
            const QString html = VideoBlock(media.m_strSrcFile, VideoThumbnail(id), false) + renderedBody;
            msgListWidget->appendMsgContent(false, time, html, senderName, 3, id, true);
            return;
        }
    }
    if (type == 4) {
        const QString html = chatarea::ChartletPicture(message.m_strEmojiTtid);
        msgListWidget->appendMsgContent(false, time, html, senderName, 4, id, false);
        return;
    }
    // Voice gets here only while both file names are empty. A play time marks a clip still to be
    // downloaded: its block is appended now and the branch above sets the final link once the file
    // is there.
    if (type == 2 && media.m_iPlayTime > 0) {
        const int n = anchorCounter();
        const QString html = VoiceBlock(media.m_iPlayTime, id, n, false) + renderedBody;
        msgListWidget->appendMsgContent(false, time, html, senderName, 2, id, true);
        msgListWidget->addDownloadItem(id,
                                       QLatin1Char('"') +
                                           AudioLink(QStringLiteral("file:///%1____audio_%2")
                                                         .arg(msgview::LinkData(media.m_strSrcFile))
                                                         .arg(n)) +
                                           QLatin1Char('"'),
                                       0);
        setProperty("aTagCounter", n + 1);
        return;
    }
    // Neither a file nor a play time: the link is set to failed, and the message text, if there is
    // some, is still appended below.
    if (type == 2)
        msgListWidget->updateAudioElement(id, FailedAudioLink(id), false);

    QString body = type == 5 ? LocationBlock(media.m_strRemark, media.m_strContent) : renderedBody;
    // A picture whose block is shown already comes again with the download's result: a failed
    // download brings no file, and fills the block with the failure picture instead of a second
    // block.
    QWebElement shownPicture;
    const bool pictureShown =
        type == 1 && msgListWidget->GetElementByMessageID(id, QStringLiteral("_PicRoot"), shownPicture);
    // First arrival of a picture without a file: a progress block is shown and a download item
    // queued. When the same id comes again, _PicRoot is found and the next branch fills the block
    // instead.
    if (type == 1 && media.m_strSrcFile.isEmpty() && !pictureShown) {
        if (!body.isEmpty())
            body.prepend(QStringLiteral("<br/>"));
        body = PictureDownloadingBlock(id, body);
        msgListWidget->addDownloadItem(id, QString(), 0);
    } else if (type == 1) {
        QString path = media.m_strSrcFile;
        // Covers a failed download, which has no path, as well as a file that has since gone. The
        // display size below is then that of the default picture.
        if (!IsFileExist(path))
            path = GetClientPath(kPathResources).replace(QLatin1Char('\\'), QLatin1Char('/')) +
                   QString::fromLatin1(kDefaultPicture);
        int width = 0;
        int height = 0;
        displaySize(path, width, height);
        msgListWidget->updatePictureElement(id, path, width, height, media.m_bDownloadOk);
        // The caption already stands in the progress block, so emptying the body keeps it from
        // being appended as a second message.
        body.clear();
    }
    if (!body.isEmpty())
        msgListWidget->appendMsgContent(false, time, body, senderName, type, id, true);
}

// Works on a list of exactly 15 strings; another length is dropped. Positions: 0 sender, 1 time, 2
// text, 3 picture, 4 voice file, 5 video file, 6 voice seconds, 7 message id, 9 chartlet id, 10
// and 11 location label and address, 12 new arrival, 13 type (1 is a picture), 14 download
// succeeded. The first media field found decides the block, with voice tested before video and
// video before chartlets.
void MsgChatWidget::appendGroupMessage(const QStringList& list)
{
    if (list.size() != 15)
        return;
    const QString time = FormatChatTime(list[1]);
    const QString& id = list[7];
    const QString& sender = list[0];
    const bool newArrival = list[12].compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    // A new voice message gets its block and a queued download item. The same id without the
    // new-arrival flag falls to the next test, which replaces just the link.
    if (newArrival && !list[4].isEmpty()) {
        const int n = anchorCounter();
        msgListWidget->appendMsgContent(false, time, VoiceBlock(list[6].toInt(), id, n, false), sender, 2, id,
                                        true);
        msgListWidget->addDownloadItem(
            id,
            QLatin1Char('"') +
                AudioLink(QStringLiteral("file:///%1____audio_%2").arg(msgview::LinkData(list[4])).arg(n)) +
                QLatin1Char('"'),
            0);
        setProperty("aTagCounter", n + 1);
        return;
    }
    if (!list[4].isEmpty()) {
        const QString link =
            list[14] == QLatin1String("true")
                ? AudioLink(QStringLiteral("file:///") + msgview::LinkData(list[4]) + QStringLiteral("____"))
                : FailedAudioLink(id);
        msgListWidget->updateAudioElement(id, link, false);
        return;
    }
    if (!list[5].isEmpty()) {
        msgListWidget->appendMsgContent(false, time, VideoBlock(list[5], VideoThumbnail(id), true), sender, 3,
                                        id, true);
        return;
    }
    if (!list[9].isEmpty()) {
        msgListWidget->appendMsgContent(false, time, chatarea::ChartletPicture(list[9]), sender, 4, id,
                                        false);
        return;
    }
    // No sender marks a notice, shown without a name. Its text is escaped here because it does not
    // pass through shownText.
    if (sender.isEmpty()) {
        msgListWidget->appendNotify(list[2].toHtmlEscaped(), time, id);
        return;
    }
    // A filled address makes it a location; the type number is not consulted, unlike in
    // appendRecvMessage.
    QString body =
        list[11].isEmpty() ? msgListWidget->shownText(id, list[2]) : LocationBlock(list[10], list[11]);
    // Tested before the path, so a newly arrived picture starts with the progress block even if a
    // path is given. Later passes fill that block and clear the body, which the block already
    // holds.
    if (list[13].toInt() == 1 && newArrival) {
        if (!body.isEmpty())
            body.prepend(QStringLiteral("<br/>"));
        body = PictureDownloadingBlock(id, body);
        msgListWidget->addDownloadItem(id, QString(), 0);
    } else if (!list[3].isEmpty()) {
        int width = 0;
        int height = 0;
        displaySize(list[3], width, height);
        msgListWidget->updatePictureElement(id, list[3], width, height, list[14] == QLatin1String("true"));
        body.clear();
    }
    if (!body.isEmpty())
        msgListWidget->appendMsgContent(false, time, body, sender, 0, id, true);
}

// Appends through the group call in either chat mode, with no sender name, kind -1 and no sharing.
// The text is handed over unescaped, so the caller must have prepared it.
void MsgChatWidget::appendReceivedMsg(const QString& text, const QString&, bool ownSide,
                                      const QString& messageId)
{
    msgListWidget->appendMsgContentByUsedGroupChat(ownSide, FormatChatTime(Now()), text, QString(), -1,
                                                   messageId, false);
}

void MsgChatWidget::appendFileNotice(const QString& key, const QString& time, const QStringList& notice)
{
    msgListWidget->appendReceivedFile(key, FormatChatTime(time), notice);
}

bool MsgChatWidget::appendMessageList(const QList<CMessage>& messages, const QString& senderName, bool group)
{
    return msgListWidget->appendMessageList(messages, senderName, group);
}

void MsgChatWidget::setMessageStatusText(const QString& text, const QString& messageId)
{
    msgListWidget->setMessageStatus(text, messageId);
}

// The hide button follows the chat mode and not the argument: it belongs to group chats, and show
// acts on the bar alone.
void MsgChatWidget::setWarningVisible(bool show)
{
    if (m_iChatMode == 0)
        toolButtonHideWaring->hide();
    else if (m_iChatMode == 1)
        toolButtonHideWaring->show();
    functionWidget->setVisible(show);
}

void MsgChatWidget::showWarningTip(const QString& text, bool show, const QString& picture)
{
    if (m_iChatMode == 0) {
        labelWaring->setTextFormat(Qt::RichText);
        // Cut with an ellipsis where the line is narrower than the text (the picture and its gap
        // take 24 pixels); the tool tip has it whole.
        const int room = std::max(labelWaring->width(), 390) - 24;
        // Shortened before escaping, so the width is measured on the visible characters and the
        // cut cannot fall inside an entity. A label 500 pixels wide leaves room for 476, a narrow
        // one of 100 counts as 390 and leaves 366.
        const QString shown = labelWaring->fontMetrics().elidedText(text, Qt::ElideRight, room);
        labelWaring->setToolTip(shown == text ? QString() : text);
        labelWaring->setText(QStringLiteral("<img src=\"%1\" /><a style=\"color:#aaaaaa;\"> %2</a>")
                                 .arg(picture.toHtmlEscaped(), shown.toHtmlEscaped()));
    } else if (m_iChatMode == 1) {
        // Group notices are plain text of at most 370 pixels, without the picture or a tool tip.
        labelWaring->setTextFormat(Qt::PlainText);
        labelWaring->setText(labelWaring->fontMetrics().elidedText(text, Qt::ElideRight, 370));
    }
    setWarningVisible(show);
}

void MsgChatWidget::showWarning(const QString& text, bool show)
{
    // Set again on each call, since showWarningTip may have left the label in rich text, where
    // markup in the notice would be interpreted.
    labelWaring->setTextFormat(Qt::PlainText);
    // A label still hidden has not its width yet: the line's room is at least the notice's.
    const int room = std::max(labelWaring->width(), 370);
    labelWaring->setText(labelWaring->fontMetrics().elidedText(text, Qt::ElideRight, room));
    setWarningVisible(show);
}

// Returns text ending in an ellipsis even when it would fit. A text of up to 370 pixels gets three
// blanks and is then cut to one pixel less than its new width: 100 pixels plus 12 of blanks is cut
// at 111. Longer text is cut at 370. The label lends its font and is not changed.
QString MsgChatWidget::elideNotice(const QString& text) const
{
    const QFontMetrics metrics = labelWaring->fontMetrics();
    if (metrics.horizontalAdvance(text) < 371) {
        const QString longer = text + QStringLiteral("   ");
        return metrics.elidedText(longer, Qt::ElideRight, metrics.horizontalAdvance(longer) - 1);
    }
    return metrics.elidedText(text, Qt::ElideRight, 370);
}

void MsgChatWidget::slot_toolButtonHideWaring_clicked()
{
    // Hidden in both modes; in a group the click also asks for the group's details.
    setWarningVisible(false);
    if (m_iChatMode == 1)
        emit signalLookGroupDetails(m_strTargetId, 4);
}

// Sends each link out through all seven signals without looking at the scheme, so a receiver has
// to pick out its own scheme and ignore the rest.
void MsgChatWidget::onViewLink(const QString& scheme, const QString& data)
{
    emit signalClickedLinkUrl_toPalyVideo(scheme, data);
    emit signalClickedLinkUrl_toPalyAudio(scheme, data);
    emit signalClickedLinkUrl_toOpenFile(scheme, data);
    emit signalClickedLinkUrl_toOpenFloder(scheme, data);
    emit signalClickedLinkUrl_toDeleteAMsgHistory(scheme, data);
    emit signalClickedLinkUrl_toOpenImage(scheme, data);
    emit signalClickedLinkUrl_toReSend(scheme, data);
}

void MsgChatWidget::slotClickInputWidgetRecordAudioButton(int button, bool)
{
    // The rich input panel has already checked for an audio input device.
    if (button != 4 || !recordWidget_0->isHidden())
        return;
    // The user id is set before recording begins, so the recorder has it from the start.
    recordWidget_0->setUserId(ChatWindowServices::instance()->MyUserId());
    recordWidget_0->beginRecord();
    recordWidget_0->show();
}

void MsgChatWidget::slotSendEmojiFile(const QString& messageId, const QString& name, const QString& path)
{
    emit signalSendEmoji(messageId, name, path);
}

void MsgChatWidget::slotMsgChatEmitTransfer(const QStringList& files)
{
    if (!files.isEmpty())
        emit signalMsgChatTransfer(files);
}

// Puts a shown message back into the input panel for editing. The stored message is looked up by
// id and chat partner or group; without a target, or when the lookup returns other than 0, the
// panel keeps what it holds.
void MsgChatWidget::slotGetMessageBody(const QString& messageId)
{
    if (m_strTargetId.isEmpty())
        return;
    const CMessageIndex key = m_iChatMode == 1 ? MakeGroupMessageIndex(messageId, m_strTargetId)
                                               : MakeOneToOneMessageIndex(messageId, m_strTargetId);
    CMessage message;
    if (ChatWindowServices::instance()->GetMessageByIndex(key, message) != 0)
        return;
    // Removes a picture left from earlier input, which would otherwise stay beside the fetched
    // message.
    richTextWidget->slotClearInsertedPic();
    if (message.m_multiMediaInfo.m_eType == 1)
        richTextWidget->insertPicture(CMessage::GetMsgMultiMediaFilePath(message.m_multiMediaInfo));
    richTextWidget->setMsgText(message.m_strBody);
    QTextCursor cursor = richTextWidget->textEdit->textCursor();
    // Leaves the cursor behind the text, so that typing continues it.
    cursor.movePosition(QTextCursor::End);
    richTextWidget->textEdit->setTextCursor(cursor);
}

void MsgChatWidget::SetAudioEnable(bool enabled)
{
    richTextWidget->SetAudioEnable(enabled);
}

void MsgChatWidget::SetVedioEnable(bool enabled)
{
    richTextWidget->SetVedioEnable(enabled);
}

void MsgChatWidget::setToolButtonsEnabled(bool enabled)
{
    richTextWidget->setToolButtonsEnabled(enabled);
}

void MsgChatWidget::setSendBlocked(bool blocked)
{
    richTextWidget->setSendBlocked(blocked);
}

// The recorder sends clips on its own, outside the input panel, so it has to be switched as well.
void MsgChatWidget::setSendEnabled(bool enabled)
{
    recordWidget_0->setEnabled(enabled);
    richTextWidget->setSendEnabled(enabled);
}

void MsgChatWidget::hideFaceWidget()
{
    richTextWidget->hideFaceWidget();
}

void MsgChatWidget::clickHistoryButton()
{
    // Goes through the panel's own click handler, so a call from code takes the same path as a
    // click.
    richTextWidget->on_msgButtonGroup0_clicked(8);
}

void MsgChatWidget::cancelAudioRecord()
{
    if (recordWidget_0)
        recordWidget_0->cancelRecord();
}

// Closes the face panel on a press in the message list. The event is then passed to the base class
// and not consumed, so links and text selection in the list keep working.
bool MsgChatWidget::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == msgListWidget || watched == msgListWidget->webView) &&
        event->type() == QEvent::MouseButtonPress)
        richTextWidget->hideFaceWidget();
    return QWidget::eventFilter(watched, event);
}

}  // namespace KOVXU
