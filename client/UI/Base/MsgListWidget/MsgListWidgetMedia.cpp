// The media side of the message view: message content per media type, picture and voice
// placeholders replaced in place, the one 200 ms progress timer, link clicks by scheme and the
// notice of a received file.
#include "client/UI/Base/MsgListWidget/MediaProgressRegistry.h"
#include "client/UI/Base/MsgListWidget/MsgListWidget.h"
#include "client/UI/Base/MsgListWidget/MsgTemplates.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/MsgListWidget/MsgViewHtml.h"
#include "client/UI/Base/MsgListWidget/MsgViewPage.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QTimerEvent>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtGui/QImage>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

using msgview::EscapeAttribute;
using msgview::FileUrlAttribute;
using msgview::FillPlaceholders;
using msgview::LinkData;

namespace KOVXU {

namespace {

const char kLinkSeparator[] = "://URLLINK//";
const char kFailed[] = "DownLoadFailed";
const char kFailSeparator[] = "_|+|_";
const char kAudioScheme[] = "ChatAudioFileUrl";
const char kDefaultPicture[] = "Skins_1/Icon/btn_DefaultPic.png";
const char kCameraBackground[] = "../Resources/Skins_1/Background/Camera_Bg.png";
const char kGpsPicture[] = "../Resources/Skins_1/Background/gps.png";
const char kSendFilePath[] = "../Resources/Template/SendFileSuccess.html";

QString TrMedia(const char* text)
{
    return QCoreApplication::translate("MsgListWidget", text);
}

QString FailureMark(const QString& id)
{
    return QString::fromLatin1(kFailed) + QString::fromLatin1(kFailSeparator) + id;
}

QString FailedAudioLink(const QString& id)
{
    return QString::fromLatin1(kAudioScheme) + QString::fromLatin1(kLinkSeparator) + FailureMark(id);
}

// A link's data or a path is failed when its part before the first "_|+|_" is the failure word.
bool IsFailureMark(const QString& text)
{
    return text.section(QString::fromLatin1(kFailSeparator), 0, 0) == QLatin1String(kFailed);
}

bool IsFailedAudioLink(const QString& link)
{
    return link.section(QString::fromLatin1(kFailSeparator), 0, 0) ==
           QString::fromLatin1(kAudioScheme) + QString::fromLatin1(kLinkSeparator) + QLatin1String(kFailed);
}

QString DefaultPicture()
{
    return GetClientPath(kPathResources) + QString::fromLatin1(kDefaultPicture);
}

// The message text as it goes into the page: escaped, blanks kept, line breaks shown.
QString EscapedBody(const QString& body)
{
    QString out = CloseOpenDirections(body).toHtmlEscaped();
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return out;
}

bool IsWebAddress(const QString& link)
{
    const QString scheme = QUrl(link.trimmed()).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int DigitCount(int n)
{
    return QString::number(n).size();
}

// The schemes of the view's links, as the page's engine hands them back (lower-cased) mapped to
// their own spelling.
const QStringList& KnownSchemes()
{
    static const QStringList schemes = {
        QStringLiteral("ChatAudioFileUrl"), QStringLiteral("ChatVideoFileUrl"),
        QStringLiteral("ChatImageFileUrl"), QStringLiteral("MSGHistoryURL"),
        QStringLiteral("ReceiveFileUrl"),   QStringLiteral("FloderUrl"),
        QStringLiteral("Http3wUrl"),        QStringLiteral("ReSendUrl"),
        QStringLiteral("ShareUrl"),         QStringLiteral("CopyTextUrl")};
    return schemes;
}

}  // namespace

void MsgListWidget::pictureSize(const QString& path, int& width, int& height) const
{
    const int max = static_cast<int>(this->width() * 0.5);
    // From the header: the picture itself is decoded only by the page, and within its bounds.
    const QSize size = IsFailureMark(path) ? QSize() : PictureHeaderSize(path);
    if (size.isValid() && !size.isEmpty()) {
        width = size.width();
        height = size.height();
        if (width > max) {
            height = static_cast<int>(static_cast<qint64>(height) * max / width);
            width = max;
        }
    } else {
        width = height = max;
    }
}

void MsgListWidget::buildMessageContent(const CMessage& message, QString& content, QString& time, int& kind,
                                        QString& messageId, bool& share)
{
    time = FormatChatTime(message.m_strTime);
    messageId = message.GetID();
    share = true;
    kind = 0;
    content.clear();
    const CMultiMediaInfo& media = message.m_multiMediaInfo;
    const QString& id = messageId;
    const bool ok = media.m_bDownloadOk;
    QString body = message.m_strBody;

    if (!media.m_strSrcFile.isEmpty() || !media.m_strThumbnailFile.isEmpty()) {
        if (media.m_eType == 2) {
            const QString link = ok ? QString::fromLatin1(kAudioScheme) +
                                          QString::fromLatin1(kLinkSeparator) + QStringLiteral("file:///") +
                                          media.m_strSrcFile + QStringLiteral("____")
                                    : FailedAudioLink(id);
            QWebElement row;
            if (!GetElementByMessageID(id, QStringLiteral("_icon"), row) && !batchPlaceholders.contains(id)) {
                // A clip whose row was never on this page (it came, and was fetched, while the
                // window was closed, or the conversation was reloaded): the row goes in with the
                // message and takes the link once it is there.
                content = voiceRow(id, media.m_iPlayTime) + shownText(id, body);
                kind = 2;
                pendingAudio[id] = link;
                if (buildingBatch)
                    batchPlaceholders.insert(id);
                return;
            }
            if (batchShown && !buildingBatch)
                updateAudioElement(id, link, false);
            else
                pendingAudio[id] = link;
            return;
        }
        if (media.m_eType == 3) {
            QString source = GetVideoFramePath(id);
            if (!IsFileExist(source))
                source = msgview::AbsolutePath(QString::fromLatin1(kCameraBackground));
            const QString thumb = msgview::AbsolutePath(GetVideoThumbnailPath(source, 150, true));
            content = QStringLiteral(
                          "<a onfocus=\"this.blur()\" href=\"ChatVideoFileUrl://URLLINK//%1\">"
                          "<img width=\"150px\" src=\"%2\"/></a>")
                          .arg(EscapeAttribute(LinkData(QStringLiteral("file:///") + media.m_strSrcFile)),
                               FileUrlAttribute(thumb)) +
                      shownText(id, body);
            kind = 3;
            return;
        }
    }
    if (media.m_eType == 4) {
        content = msgview::ChartletMarkup(message.m_strEmojiTtid);
        kind = 4;
        share = false;
        return;
    }
    if (media.m_eType == 2) {
        if (media.m_iPlayTime > 0) {
            content = voiceRow(id, media.m_iPlayTime) + shownText(id, body);
            kind = 2;
            addDownloadItem(id, QString(), 0);
            if (buildingBatch)
                batchPlaceholders.insert(id);
            return;
        }
        pendingAudio[id] = FailedAudioLink(id);
    }
    if (media.m_eType == 5) {
        const QString title = media.m_strRemark.isEmpty() ? TrMedia("位置分享") : media.m_strRemark;
        const QString label = title.toHtmlEscaped();
        const QString picture =
            QStringLiteral("<img src=\"%1\"/>").arg(FileUrlAttribute(QString::fromLatin1(kGpsPicture)));
        if (IsWebAddress(media.m_strContent))
            body = picture + QStringLiteral("<a href=\"%1\">%2</a>")
                                 .arg(EscapeAttribute(media.m_strContent.trimmed()), label);
        else
            body = picture + label;
    } else {
        body = shownText(id, body);
    }
    if (media.m_eType == 1) {
        if (media.m_strSrcFile.isEmpty()) {
            const QString pid = EscapeAttribute(id);
            body = QStringLiteral(
                       "<div id=\"%1_PicRoot\"><div id=\"%1_DEFAULTPIC\" style=\"margin:1px 0px 5px 8px;"
                       "float:left;width:121px;height:97px;background-image:url(images/pick.png);"
                       "background-repeat:no-repeat\"><div id=\"%1_Pic_process\" style=\"margin:84px 0px 2px "
                       "6px;"
                       "background-color:#FF9933;width:0px;height:8px;font-size:0\"></div></div>"
                       "<div style=\"width:121px;height:97px;\"></div></div><div>%2</div>")
                       .arg(pid, body);
            addDownloadItem(id, QString(), 0);
            if (buildingBatch)
                batchPlaceholders.insert(id);
        } else {
            QString path = media.m_strSrcFile;
            if (!IsFileExist(path))
                path = DefaultPicture();
            int w = 0;
            int h = 0;
            pictureSize(path, w, h);
            QWebElement placeholder;
            if (GetElementByMessageID(id, QStringLiteral("_PicRoot"), placeholder)) {
                if (batchShown)
                    updatePictureElement(id, path, w, h, ok);
                else
                    pendingPictures[id] = ok ? path : FailureMark(id);
                body.clear();
            } else if (batchPlaceholders.contains(id)) {
                // Its placeholder is in the batch being built, not on the page yet: the picture
                // fills it once the batch is in.
                pendingPictures[id] = ok ? path : FailureMark(id);
                body.clear();
            } else {
                // A stored picture whose placeholder was never on this page (a reloaded
                // conversation): the picture goes in with the message, which would show nothing.
                body = QStringLiteral("<div id=\"%1_PicRoot\">%2</div><div>%3</div>")
                           .arg(EscapeAttribute(id), pictureMarkup(id, path, w, h, !ok), body);
            }
        }
    }
    if (media.m_eType == -1)
        share = false;
    if (!body.isEmpty())
        content = body;
}

QString MsgListWidget::voiceRow(const QString& messageId, int seconds)
{
    const int n = property("aTagCounter").toInt();
    QString html = VoiceTemplateArgs(QString::fromLatin1(kVoiceTemplatePath))
                       .FillVoiceTemplate(QString::number(seconds), messageId, n, false, false);
    html.replace(QStringLiteral("@audio_Href@"), QString());
    setProperty("aTagCounter", n + 1);
    return html;
}

void MsgListWidget::applyPendingMedia()
{
    if (!progressMap.isEmpty() && progressTimerId == -1)
        progressTimerId = startTimer(200);
    for (auto it = pendingAudio.constBegin(); it != pendingAudio.constEnd(); ++it)
        updateAudioElement(it.key(), it.value(), false);
    for (auto it = pendingPictures.constBegin(); it != pendingPictures.constEnd(); ++it) {
        QString path = it.value();
        if (!IsFileExist(path) && !IsFailureMark(path))
            path = DefaultPicture();
        int w = 0;
        int h = 0;
        pictureSize(path, w, h);
        updatePictureElement(it.key(), path, w, h, true);
    }
}

void MsgListWidget::startProgressTimer()
{
    if (progressTimerId == -1)
        progressTimerId = startTimer(200);
}

void MsgListWidget::addDownloadItem(const QString& messageId, const QString&, int percentage)
{
    if (progressTimerId == -1 && batchShown)
        startProgressTimer();
    if (!messageId.isEmpty())
        progressMap[messageId] = percentage;
}

void MsgListWidget::removeDownloadItem(const QString& messageId, bool keepIcon)
{
    if (!progressMap.isEmpty()) {
        progressMap.remove(messageId);
        progressMap.remove(QString());
        if (progressMap.isEmpty() && progressTimerId != -1) {
            killTimer(progressTimerId);
            progressTimerId = -1;
        }
    }
    if (!keepIcon && messageId != playingAudioId)
        setAudioIcon(messageId, 2);
}

QString MsgListWidget::pictureMarkup(const QString& messageId, const QString& path, int width, int height,
                                     bool failed) const
{
    if (failed) {
        return QStringLiteral(
                   "<a onfocus=\"this.blur()\" href=\"ChatImageFileUrl://URLLINK//%1\">"
                   "<img width=\"150px\" height=\"150px\" class=\"cls_forscale\" src=\"%2\"/> </a>")
            .arg(EscapeAttribute(FailureMark(messageId)), FileUrlAttribute(DefaultPicture()));
    }
    // A large picture shows from its scaled copy, one past the bounds as the default picture; the
    // link still opens the file itself.
    QString shown = ShownPicturePath(path);
    if (shown.isEmpty())
        shown = DefaultPicture();
    return QStringLiteral(
               "<a onfocus=\"this.blur()\" href=\"ChatImageFileUrl://URLLINK//%1\">"
               "<img width=\"%2\" height=\"%3\" class=\"cls_forscale\" src=\"%4\"/> </a>")
        .arg(EscapeAttribute(LinkData(path)), QString::number(width), QString::number(height),
             FileUrlAttribute(shown));
}

void MsgListWidget::updatePictureElement(const QString& messageId, const QString& path, int width, int height,
                                         bool ok)
{
    QWebElement root;
    const bool found = GetElementByMessageID(messageId, QStringLiteral("_PicRoot"), root);
    const QString markup = pictureMarkup(messageId, path, width, height, !ok || IsFailureMark(path));
    sizeMap.remove(messageId);
    if (found) {
        root.setInnerXml(QString());
        root.appendInside(markup);
    }
    removeDownloadItem(messageId, false);
}

void MsgListWidget::updateAudioElement(const QString& messageId, const QString& link, bool direct)
{
    QWebElement icon;
    if (GetElementByMessageID(messageId, QStringLiteral("_icon"), icon)) {
        QWebElement anchor = icon.firstChild();
        const QString anchorId = anchor.attribute(QStringLiteral("id"));
        anchor.setAttribute(QStringLiteral("onfocus"), QStringLiteral("this.blur()"));
        anchor.setAttribute(QStringLiteral("class"), QStringLiteral("audio"));
        anchor.setAttribute(QStringLiteral("onmouseover"), QStringLiteral("PlayReady(this)"));
        if (direct) {
            anchor.setAttribute(QStringLiteral("href"), LinkData(link));
            setAudioIcon(messageId, 2);
            resetProgressBar(messageId);
        } else {
            anchor.setAttribute(QStringLiteral("href"),
                                IsFailedAudioLink(link) ? link : LinkData(link + anchorId));
        }
    }
    removeDownloadItem(messageId, false);
    setAudioIcon(messageId, 2);
    setPlayTimeText(messageId, 0);
    resetProgressBar(messageId);
}

void MsgListWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != progressTimerId || progressTimerId == -1)
        return;
    refreshProgress(QString(), 0);
    if (totalSeconds > 0) {
        playedSeconds += 0.2f;
        refreshProgress(playingAudioId, static_cast<int>(playedSeconds * 100 / totalSeconds));
    }
    updateProgressElements();
}

void MsgListWidget::refreshProgress(const QString& messageId, int percentage)
{
    QStringList finished;
    for (auto it = progressMap.constBegin(); it != progressMap.constEnd(); ++it) {
        if (it.value() == 100)
            finished << it.key();
    }
    for (const QString& key : qAsConst(finished)) {
        setPlayTimeText(key, 0);
        removeDownloadItem(key, false);
    }
    if (messageId == playingAudioId)
        progressMap[messageId] = percentage;
    MediaProgressRegistry::GetInstance()->CollectProgress(progressMap, sizeMap);
}

void MsgListWidget::updateProgressElements()
{
    if (!playingAudioId.isEmpty()) {
        const int p = static_cast<int>(playedSeconds);
        QWebElement back;
        if (GetElementByMessageID(playingAudioId, QStringLiteral("_playTimeBack"), back)) {
            back.setStyleProperty(QStringLiteral("width"),
                                  QStringLiteral("%1px").arg((DigitCount(p) + 2) * 6));
            back.firstChild().setInnerXml(QString::number(p) + QLatin1Char('s'));
        }
    }
    // Each bar through the id look-up: message ids are unique on a page, so this is the div a walk
    // over every div would find.
    for (auto it = progressMap.constBegin(); it != progressMap.constEnd(); ++it) {
        if (it.key().isEmpty())
            continue;
        const int percent = it.value();
        QWebElement bar;
        if (GetElementByMessageID(it.key(), QStringLiteral("_process"), bar))
            bar.setStyleProperty(QStringLiteral("width"),
                                 QStringLiteral("%1px").arg(qMin(percent * 71 / 100, 71)));
        if (GetElementByMessageID(it.key(), QStringLiteral("_Pic_process"), bar))
            bar.setStyleProperty(QStringLiteral("width"),
                                 QStringLiteral("%1px").arg(qMin(percent * 108 / 100, 108)));
    }
}

void MsgListWidget::startAudioProgress(const QString& messageId)
{
    // Another clip's row still shown playing (its stop came after this start, or not at all) goes
    // back to rest first; left alone it would keep its last second frozen.
    if (!playingAudioId.isEmpty() && playingAudioId != messageId)
        stopAudioProgress();
    playedSeconds = 0;
    playingAudioId = messageId;
    QWebElement total;
    QString text;
    if (GetElementByMessageID(messageId, QStringLiteral("_totalTime"), total))
        text = total.toInnerXml();
    text.remove(QLatin1Char('s'));
    bool ok = false;
    totalSeconds = text.trimmed().toInt(&ok);
    if (!ok)
        totalSeconds = 0;
    resetProgressBar(messageId);
    setAudioIcon(messageId, 1);
    MediaProgressRegistry::GetInstance()->Remove(messageId);
    batchShown = true;
    addDownloadItem(messageId, QString(), 0);
}

void MsgListWidget::stopAudioProgress()
{
    totalSeconds = -1;
    playedSeconds = 0;
    setPlayTimeText(playingAudioId, 0);
    QWebElement bar;
    if (GetElementByMessageID(playingAudioId, QStringLiteral("_process"), bar))
        bar.setStyleProperty(QStringLiteral("width"), QStringLiteral("0px"));
    const QString id = playingAudioId;
    setAudioIcon(id, 2);
    removeDownloadItem(id, false);
    playingAudioId.clear();
}

void MsgListWidget::setAudioIcon(const QString& messageId, int state)
{
    const QString word = state == 2   ? QStringLiteral("play")
                         : state == 1 ? QStringLiteral("stop")
                                      : QString();
    QWebElement icon;
    const bool found = GetElementByMessageID(messageId, QStringLiteral("_icon"), icon);
    QWebElement anchor = found ? icon.firstChild() : QWebElement();
    QWebElement picture = anchor.firstChild();
    if (messageId != playingAudioId) {
        if (!anchor.isNull()) {
            anchor.setAttribute(QStringLiteral("onfocus"), QStringLiteral("this.blur()"));
            anchor.setAttribute(QStringLiteral("class"), QStringLiteral("audio"));
            anchor.setAttribute(QStringLiteral("onmouseover"), QStringLiteral("PlayReady(this)"));
        }
        if (!picture.isNull())
            picture.setAttribute(QStringLiteral("src"), QStringLiteral("images/Broadcastplay_01.png"));
        MediaProgressRegistry::GetInstance()->Remove(messageId);
    } else if (!picture.isNull()) {
        picture.setAttribute(QStringLiteral("src"), QStringLiteral("images/Broadcast%1_01.png").arg(word));
    }
}

void MsgListWidget::setPlayTimeText(const QString& messageId, int seconds)
{
    QWebElement back;
    if (!GetElementByMessageID(messageId, QStringLiteral("_playTimeBack"), back))
        return;
    back.setStyleProperty(QStringLiteral("width"), QStringLiteral("%1px").arg((DigitCount(seconds) + 2) * 6));
    back.firstChild().setInnerXml(QString::number(seconds) + QLatin1Char('s'));
}

void MsgListWidget::resetProgressBar(const QString& messageId)
{
    QWebElement bar;
    if (!GetElementByMessageID(messageId, QStringLiteral("_process"), bar))
        return;
    bar.parent().setStyleProperty(QStringLiteral("background-image"),
                                  QStringLiteral("url(images/Schedule_BG_d.png)"));
    bar.setStyleProperty(QStringLiteral("background-color"), QStringLiteral("#FF9933"));
    bar.setStyleProperty(QStringLiteral("width"), QStringLiteral("0px"));
}

void MsgListWidget::showToolTip(const QString& text)
{
    QToolTip::showText(QCursor::pos(), TrMedia(text.toUtf8().constData()), this, rect());
}

void MsgListWidget::onLinkClickedUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Only web addresses go to the desktop's browser; every other scheme is the program's own.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        QDesktopServices::openUrl(url);
        return;
    }
    QString text = QUrl::fromPercentEncoding(url.toEncoded());
    text.replace(QString::fromLatin1(kLinkSeparator), QStringLiteral("@@@@@@@@@@"), Qt::CaseInsensitive);
    const QStringList parts = text.split(QStringLiteral("@@@@@@@@@@"));
    if (parts.size() != 2 || parts.at(1).isEmpty())
        return;
    QString first;
    for (const QString& known : KnownSchemes()) {
        if (parts.at(0).compare(known, Qt::CaseInsensitive) == 0) {
            first = known;
            break;
        }
    }
    const QString& data = parts.at(1);
    if (first == QLatin1String("ChatAudioFileUrl")) {
        if (IsFailureMark(data)) {
            setAudioIcon(data.section(QString::fromLatin1(kFailSeparator), 1), 2);
            showToolTip(QStringLiteral("非常抱歉，音频资源加载失败了！"));
        } else {
            emit signalClickedLinkUrl(first, data);
        }
    } else if (first == QLatin1String("ChatImageFileUrl")) {
        if (IsFailureMark(data))
            showToolTip(QStringLiteral("非常抱歉，图片资源加载失败了！"));
        else
            emit signalClickedLinkUrl(first, data);
    } else if (first == QLatin1String("CopyTextUrl")) {
        // The whole text of a message the view shows cut.
        const auto it = cutTexts.constFind(data);
        if (it != cutTexts.constEnd()) {
            QApplication::clipboard()->setText(it.value());
            showToolTip(QStringLiteral("已复制全文"));
        }
    } else if (first == QLatin1String("ShareUrl")) {
        emit signalClickedLinkUrl(first, data);
        shareMenu->setProperty("urlData", data);
    } else if (!first.isEmpty()) {
        emit signalClickedLinkUrl(first, data);
    }
}

QString MsgListWidget::shownText(const QString& messageId, const QString& text)
{
    int leftOut = 0;
    const QString shown = ShownTextPart(text, &leftOut);
    const QString html = BreakLongRuns(ReplaceEmotionCodes(EscapedBody(shown), true));
    return leftOut > 0 ? html + cutNotice(messageId, text, shown.size()) : html;
}

QString MsgListWidget::cutNotice(const QString& messageId, const QString& text, int shown)
{
    cutTexts.insert(messageId, text);
    return CutTextNotice(messageId, text.size() - shown);
}

QString MsgListWidget::fileIconFor(const QString& path)
{
    const QFileInfo info(path);
    const QString type = info.suffix().toLower();
    auto it = fileIcons.constFind(type);
    if (it != fileIcons.constEnd())
        return it.value();
    // The picture goes into the page itself, as a data URL: no file is left behind, in /tmp or
    // elsewhere, whenever and however the view ends.
    const QIcon icon = FileKindIcon(path);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !icon.pixmap(32, 32).save(&buffer, "PNG"))
        return QString();
    const QString url = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    fileIcons.insert(type, url);
    return url;
}

void MsgListWidget::appendReceivedFile(const QString& senderName, const QString& time,
                                       const QStringList& fileData)
{
    static const QString templateText = readTemplateFile(QString::fromLatin1(kSendFilePath));
    const QString path = fileData.value(1);
    const QString name = QFileInfo(path).fileName();
    const QString iconPath = fileIconFor(path);
    const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(path, ": /", "#$@\"'<>&"));
    const QString risky = TrMedia(".重命名");
    const QString notice = name.right(4) == risky
                               ? TrMedia(
                                     "此文件类型存在安全风险，为防止误点击运行恶意程序，已在原文件名称后添加"
                                     "了“.重命名”，请确认来源可靠后再恢复文件名。")
                               : QString();
    const QString html = FillPlaceholders(
        templateText, {{QStringLiteral("@NOTICEINFO@"), TrMedia("成功接收文件")},
                       {QStringLiteral("@OPENFILE@"), TrMedia("打开文件")},
                       {QStringLiteral("@FILEPATH@"), EscapeAttribute(encoded)},
                       {QStringLiteral("@OPENDIR@"), TrMedia("打开文件夹")},
                       {QStringLiteral("@FLODERPATH@"), EscapeAttribute(encoded)},
                       {QStringLiteral("@FROMNAME@"), IsolatePeerText(senderName).toHtmlEscaped()},
                       {QStringLiteral("@TIME@"), time.toHtmlEscaped()},
                       {QStringLiteral("@FILENAME@"), IsolatePeerText(name).toHtmlEscaped()},
                       {QStringLiteral("@FILEICON@"), EscapeAttribute(iconPath)},
                       {QStringLiteral("@NOTICE@"), notice}});
    insertNewMsgHtml(html, QStringLiteral(" %1").arg(time), false, -1);
}

}  // namespace KOVXU
