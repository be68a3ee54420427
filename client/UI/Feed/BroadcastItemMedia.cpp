// The links, media downloads and clip playing of a feed item.
#include "client/UI/Feed/BroadcastItem.h"

#include "client/UI/Chat/MakeVideo.h"
#include "client/UI/Feed/FeedHtml.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/UI/Feed/ViewBrodcast.h"
#include "client/UI/Feed/ui_BroadcastItem.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QFileInfo>
#include <QtGui/QCursor>
#include <QtWidgets/QToolTip>

// Shared by all items, since a new clip stops the one before it: they name the item and the view
// dialog that last started a voice clip, so that another item can put the icon back. A QPointer
// turns null by itself when its object is deleted, which the null tests below rely on.
QPointer<BroadcastItem> BroadcastItem::s_pPlayingItem;
QPointer<KOVXU::ViewBrodcast> BroadcastItem::s_pPlayingViewDlg;

// Sorts a clicked link by its scheme: web addresses go to the desktop, "mirel" links to a profile,
// and "image", "audio" and "video" links to the feed's own files, whose paths come from m_feed and
// not from the link. A media file that is not there yet is downloaded first and opened later by
// sl_feedDownloadEvent.
void BroadcastItem::openFileInFeed(QString url)
{
    const QString scheme = FeedHtml::LinkScheme(url);
    // A new click starts afresh: a download still running for an earlier one no longer opens its
    // file by itself.
    m_bOpenAfterDownload = false;
    QString tip;
    // A text without a colon names no scheme; "http" alone would reach the desktop as a relative
    // address (a file of the working folder).
    if (!url.contains(QLatin1Char(':')))
        return;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("ftp")) {
        FeedUiServices::instance()->OpenUrl(QUrl(url));
        return;
    }
    if (scheme == QLatin1String("mirel")) {
        const QString id = QString(url).remove(QStringLiteral("mirel:"));
        CFriendMgr* friends = CFriendMgr::GetInstance();
        if (id == CUser::GetInstance()->GetUserID())
            emit sig_lookMyProInfo();
        else if (friends->isFriend(id))
            emit sig_openFriendProInfo(friends->GetFriendSummaryInfo(id).m_strSysID, id);
        else
            sl_lookNoFriendPro(id);
        return;
    }
    QString file;
    if (scheme == QLatin1String("image"))
        file = m_feed.GetBigImageFile();
    else if (scheme == QLatin1String("audio") || scheme == QLatin1String("video"))
        file = m_feed.GetMediaFile();
    else
        return;
    if (file.isEmpty())
        return;
    if (scheme == QLatin1String("video")) {
        // A video counts as present when its frame picture exists; the video file itself is not
        // tested here. completeBaseName drops just the last suffix, so "clip.01.mp4" looks for the
        // frame of "clip.01".
        if (IsFileExist(GetVideoFramePath(QFileInfo(file).completeBaseName()))) {
            playVideoFile(file, {m_feed.GetOwnPart().GetFeedID()});
        } else if (m_feed.IsMediaFileInSvr()) {
            tip = tr("正在下载视频，请稍等！");
            // Set before the download is asked for, so that the finishing event finds it.
            m_bOpenAfterDownload = true;
            m_feed.DownloadMultiMediaFile();
        } else {
            tip = tr("该视频文件已从服务器删除，无法播放！");
        }
    } else if (IsFileExist(file)) {
        // For audio, sender() is the view dialog when the link was clicked there, and the clip's
        // icon then changes in the dialog instead of the item.
        if (scheme == QLatin1String("image"))
            openImageFile(file);
        else if (m_pViewDlg && sender() == m_pViewDlg.data())
            playAudioInViewDlg(file);
        else
            playAudioFile(file);
    } else if (m_feed.IsMediaFileInSvr()) {
        m_bOpenAfterDownload = true;
        if (scheme == QLatin1String("audio")) {
            tip = tr("正在下载音频，请稍等！");
            m_feed.DownloadMultiMediaFile();
        } else {
            tip = tr("正在下载图片，请稍等！");
            m_feed.DownloadBigImageFile();
        }
    } else {
        tip = scheme == QLatin1String("audio") ? tr("该音频文件已从服务器删除，无法播放！")
                                               : tr("该图片文件已从服务器删除，无法打开！");
    }
    if (!tip.isEmpty())
        QToolTip::showText(QCursor::pos(), tip, this, geometry());
}

void BroadcastItem::sl_feedDownloadEvent(const DownloadFileResult& result, const QString& feedId,
                                         const qint32& type, const QString& file)
{
    if (feedId != m_feed.GetOwnPart().GetFeedID() || result == DownloadFileResult_Failure)
        return;
    if (type == 0 && ui->textBrowserContentEdit) {
        // The browser keeps the pictures it has loaded: a new one shows the new file.
        ui->verticalLayout_3->removeWidget(ui->textBrowserContentEdit);
        ui->textBrowserContentEdit->deleteLater();
        // deleteLater keeps the old browser alive until control is back in the event loop; the
        // null pointer keeps clipBrowser and the icon code off it until then.
        ui->textBrowserContentEdit = nullptr;
    }
    updateUI();
    if (!m_bOpenAfterDownload)
        return;
    const CFeedData& own = m_feed.GetOwnPart();
    // The media belongs to the own part for feed type 1, else to the origin part, but the id
    // handed to the video player is the own one in both cases.
    const CFeedData& part = own.GetFeedType() == 1 ? own : m_feed.GetOriginPart();
    const int feedClass = part.GetFeedClass();
    if (feedClass == 2)
        openImageFile(file);
    else if (feedClass == 3)
        playAudioFile(file);
    else if (feedClass == 4)
        playVideoFile(part.GetFeedMediaFilePath(), {own.GetFeedID()});
    m_bOpenAfterDownload = false;
}

// Picks the browser whose clip icon playAudioFile switches; the "from" text wins if it holds a
// clip. The result may be null, without a form or after sl_feedDownloadEvent has dropped the
// content browser, so a caller must test it.
TextLabel* BroadcastItem::clipBrowser() const
{
    if (!ui)
        return nullptr;
    if (ui->textBrowserFrom && FeedHtml::HoldsClip(ui->textBrowserFrom->toHtml()))
        return ui->textBrowserFrom;
    return ui->textBrowserContentEdit;
}

void BroadcastItem::resetItemIcon(BroadcastItem* item)
{
    if (!item || !item->ui)
        return;
    for (TextLabel* browser : {item->ui->textBrowserFrom, item->ui->textBrowserContentEdit}) {
        if (!browser)
            continue;
        const QString html = browser->toHtml();
        if (html.contains(QLatin1String("stop_01.png")))
            browser->setHtml(FeedHtml::SetClipIcon(FeedHtml::SpanFix(html), false));
    }
}

void BroadcastItem::resetViewIcon(KOVXU::ViewBrodcast* view)
{
    if (!view)
        return;
    const QString content = view->getContentHtml();
    if (content.contains(QLatin1String("stop_01.png")))
        view->setContentHtml(FeedHtml::SetClipIcon(content, false));
    const QString from = view->getFromHtml();
    if (from.contains(QLatin1String("stop_01.png")))
        view->setFromHtml(FeedHtml::SetClipIcon(from, false));
}

namespace {

// Whether the voice clip file may play (it exists and there is an audio output); code is then 1
// while a clip plays, 2 while a video plays, else 0.
bool MayPlayClip(const QString& file, int& code)
{
    // The -1 stays when the file test fails and CheckPlayConflict is not reached, so it cannot be
    // taken for 0, nothing playing.
    code = -1;
    return !file.isEmpty() && IsFileExist(file) && MediaManager::GetInstance()->CheckPlayConflict(code);
}

}  // namespace

// Plays the item's clip or, on a second click, stops it. With item A playing and B clicked, code
// is 1: A is stopped and its icon reset, code becomes 0, then B starts and becomes s_pPlayingItem.
// With A clicked again, the method returns after the stop.
void BroadcastItem::playAudioFile(const QString& file)
{
    int code = -1;
    if (!MayPlayClip(file, code))
        return;
    MediaManager* media = MediaManager::GetInstance();
    if (s_pPlayingViewDlg && m_pViewDlg)
        resetViewIcon(s_pPlayingViewDlg);
    if (code == 1 || code == 2) {
        media->PlayMediaStop();
        code = 0;
        if (s_pPlayingItem) {
            resetItemIcon(s_pPlayingItem);
            if (s_pPlayingItem == this) {
                // A second click on the playing clip stops it.
                s_pPlayingItem = nullptr;
                return;
            }
        }
        s_pPlayingViewDlg = nullptr;
    }
    if (code != 0)
        return;
    media->PlayMediaStart(MULTIMEDIA_AUDIO, file, 0, 0, 0, 0, 0);
    if (TextLabel* browser = clipBrowser()) {
        QString html = browser->toHtml();
        if (browser == ui->textBrowserFrom)
            html = FeedHtml::SpanFix(html);
        browser->setHtml(FeedHtml::SetClipIcon(html, true));
    }
    s_pPlayingItem = this;
}

// Counterpart of playAudioFile for the view dialog: here s_pPlayingViewDlg decides whether the
// click is a second one, and s_pPlayingItem is dropped when another clip is stopped.
void BroadcastItem::playAudioInViewDlg(const QString& file)
{
    int code = -1;
    if (!MayPlayClip(file, code) || !m_pViewDlg)
        return;
    MediaManager* media = MediaManager::GetInstance();
    resetItemIcon(s_pPlayingItem);
    if (code == 1 || code == 2) {
        media->PlayMediaStop();
        code = 0;
        if (s_pPlayingViewDlg && m_pViewDlg) {
            resetViewIcon(s_pPlayingViewDlg);
            if (s_pPlayingViewDlg == m_pViewDlg) {
                s_pPlayingViewDlg = nullptr;
                return;
            }
        }
        s_pPlayingItem = nullptr;
    }
    if (code != 0)
        return;
    media->PlayMediaStart(MULTIMEDIA_AUDIO, file, 0, 0, 0, 0, 0);
    s_pPlayingViewDlg = m_pViewDlg;
    const QString content = m_pViewDlg->getContentHtml();
    if (FeedHtml::HoldsClip(content))
        m_pViewDlg->setContentHtml(FeedHtml::SetClipIcon(content, true));
    else
        m_pViewDlg->setFromHtml(FeedHtml::SetClipIcon(m_pViewDlg->getFromHtml(), true));
}

// Only the icons go back when a clip ends; the two shared pointers keep their values. The next
// click on the same clip finds code 0, skips the stop branch and plays it again.
void BroadcastItem::slotMediaEvent(E_MediaEventType event, MultiMediaFileType type, const QString&)
{
    RCS_LOG(3, "BroadcastItem::slotMediaEvent", "Stop play audio in BrodcastItem!");
    if (event != MEDIA_PLAY_STOPPED || type != MULTIMEDIA_AUDIO)
        return;
    if (s_pPlayingViewDlg && m_pViewDlg)
        resetViewIcon(s_pPlayingViewDlg);
    resetItemIcon(s_pPlayingItem);
}

void BroadcastItem::playVideoFile(const QString& file, const QStringList& names)
{
    KOVXU::MakeVideo* player = KOVXU::MakeVideo::instance();
    MediaManager* media = MediaManager::GetInstance();
    // A recording, or a preview in the player's window, keeps the window busy.
    if (media->IsRecording() ||
        (media->IsPreviewing() && media->GetPreviewWindow() == player->videoWindowId())) {
        QToolTip::showText(QCursor::pos(), tr("您正在录制视频，暂时不可以播放视频，\n请稍后再试"), this);
        return;
    }
    // A missing file ends the call here only with status 8; otherwise the player still gets the
    // path.
    if (!IsFileExist(file) && CUser::GetInstance()->GetMyStatus() == 8) {
        QToolTip::showText(QCursor::pos(), tr("您已经处于离线状态，暂时无法进行下载"), this);
        return;
    }
    player->show();
    player->setTitle(QStringLiteral("播放视频"));
    player->startPlayVideo(file, names);
    // show() leaves a minimized window minimized, so it is restored before it is activated.
    if (player->isMinimized())
        player->showNormal();
    player->activateWindow();
}

void BroadcastItem::openImageFile(const QString& file)
{
    if (file.isEmpty() || !IsFileExist(file) || GetImageFormat(file).isEmpty())
        return;
    // A path with a drive needs fromLocalFile: QUrl("C:/a.png") would read "C" as the scheme.
    FeedUiServices::instance()->OpenUrl(QUrl::fromLocalFile(file));
}
