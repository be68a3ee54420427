/*
 * Shows one feed and reacts to clicks, pointer moves and manager signals that concern it. setFeed
 * stores a copy of the feed and updateUI redraws the item from that copy, so slots that change
 * m_feed keep later redraws right. HTML set before the first show is kept aside, and showEvent
 * uses it to fit browsers that have had no width yet. The forward, comment and share handlers stop
 * while the user is offline, and otherwise open a dialog or raise the one already open. Dialogs
 * report their destruction back so that the item forgets them.
 */
#include "client/UI/Feed/BroadcastItem.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Chat/MakeVideo.h"
#include "client/UI/Feed/FeedHtml.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/UI/Feed/ViewBrodcast.h"
#include "client/UI/Feed/ui_BroadcastItem.h"
#include "client/UI/Friend/FriendProfileDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Widget/IndexTipsWidget.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Transfer/DownloadService.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolTip>

#include <algorithm>

BroadcastItem::BroadcastItem(QWidget* parent) : QWidget(parent), ui(new Ui::BroadcastItem)
{
    ui->setupUi(this);
    // As tall as its content: a list laying out items whose heights are still being fitted then
    // neither stretches nor squeezes the others for the difference, which would lay every item
    // out again.
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Fixed);
    setSizePolicy(policy);
    // Needs the widgets that setupUi creates, so it cannot move above that call.
    initConnections();
    m_bOpenAfterDownload = false;
    m_strDeletingFeedId.clear();
    CFeedMgr* feeds = CFeedMgr::GetInstance();
    connect(feeds, &CFeedMgr::signalFeedDownloadEvent, this, &BroadcastItem::sl_feedDownloadEvent);
    connect(feeds, &CFeedMgr::signalUserDisplayName, this, &BroadcastItem::sl_UserDisplayName);
    connect(feeds, &CFeedMgr::signalFeedFwdCount, this, &BroadcastItem::slot_FeedFwdCount);
    connect(feeds, &CFeedMgr::signalFeedCmntCount, this, &BroadcastItem::slot_FeedCmntCount);
    connect(feeds, &CFeedMgr::signalGetFeedCommentResponse, this,
            &BroadcastItem::slot_GetFeedCommentResponse);
    connect(MediaManager::GetInstance(), &MediaManager::signalMediaEvent, this,
            &BroadcastItem::slotMediaEvent);
}

BroadcastItem::~BroadcastItem()
{
    delete ui;
    ui = nullptr;
    // Deletes the dialogs explicitly because Qt's child cleanup may not reach them: the share
    // dialog, and the detail view opened for forwarding, are constructed with a null argument
    // instead of this item. Deleting a null pointer does nothing, so unopened dialogs need no
    // check.
    delete m_pViewDlg.data();
    delete m_pShareDlg.data();
}

void BroadcastItem::initContentBrowser(TextLabel* browser)
{
    browser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                     Qt::LinksAccessibleByKeyboard);
    browser->setOpenExternalLinks(false);
    // With link opening off, a click only emits anchorClicked. Otherwise the browser would try to
    // load the link itself and replace the feed text.
    browser->setOpenLinks(false);
    connect(browser, &QTextBrowser::anchorClicked, this,
            &BroadcastItem::sl_brodcastContentEdit_anchorClicked);
}

void BroadcastItem::initConnections()
{
    initContentBrowser(ui->textBrowserContentEdit);
    connect(ui->toolButtonForward, &QToolButton::clicked, this, &BroadcastItem::sl_Forward);
    connect(ui->toolButtonReplay, &QToolButton::clicked, this, &BroadcastItem::sl_Comment);
    connect(ui->toolButtonShare, &QToolButton::clicked, this, &BroadcastItem::sl_Shared);
    connect(ui->labelName, &KOVXU::ClickLabel::clicked, this, &BroadcastItem::sl_LookUpFriend);
}

QToolButton* BroadcastItem::deleteButton()
{
    if (ui->toolButtonDelete)
        return ui->toolButtonDelete;
    QToolButton* button = ui->makeDeleteButton(this);
    // setDeleteEnabled may have been called before the button existed, so a new button takes over
    // the remembered state.
    button->setEnabled(m_bDeleteEnabled);
    connect(button, &QToolButton::clicked, this, &BroadcastItem::sl_Delete);
    return button;
}

TextLabel* BroadcastItem::fromBrowser()
{
    if (ui->textBrowserFrom)
        return ui->textBrowserFrom;
    TextLabel* browser = ui->makeFromBrowser(this);
    browser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    browser->setOpenLinks(false);
    connect(browser, &QTextBrowser::anchorClicked, this, &BroadcastItem::sl_brodcastFrom_anchorClicked);
    return browser;
}

void BroadcastItem::setBrowserText(TextLabel* browser, const QString& html)
{
    // A null page size means the document has never been given a width. Once the item has been
    // shown, or the browser has a width, the text can be set and fitted at once.
    if (m_bShown || !browser->document()->pageSize().isNull()) {
        browser->setText(html);
        return;
    }
    // Before the item is first shown its browsers have no width yet, and a browser that never
    // had one lays out nothing: the text goes in as TextLabel::setText would put it, and the
    // browser fits its height once the item's layout gives it its width (see showEvent).
    QString text = html;
    // HTML treats a bare line feed as a space, so each one becomes an explicit break.
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    browser->setHtml(text);
}

bool BroadcastItem::isOwnFeed() const
{
    // Compares the publisher of the own part, so a repost made by the user counts as the user's
    // feed whoever wrote the origin.
    return m_feed.GetOwnPart().GetPublishUserID() == CUser::GetInstance()->GetUserID();
}

// Besides redrawing, this caches the publisher's name, picture path and signature for the person
// card in mouseMoveEvent. updateUI does not refresh these three, so a changed profile reaches the
// card only through another setFeed.
void BroadcastItem::setFeed(const CFeed& feed)
{
    m_feed = feed;
    updateUI();
    if (isOwnFeed()) {
        CUser* user = CUser::GetInstance();
        m_strShowName = user->GetShowName();
        m_strFacePath = user->GetFacePath();
        m_strSignature = user->GetSignature();
    } else {
        CFriendSummary summary =
            CFriendMgr::GetInstance()->GetFriendSummaryInfo(m_feed.GetOwnPart().GetPublishUserID());
        m_strShowName = summary.GetNickOrUserID();
        m_strFacePath = summary.GetFacePath();
        m_strSignature = summary.m_strSignature;
    }
}

// Redraws everything from m_feed and can be called repeatedly; the result is true on every path.
// It looks up the head picture afresh instead of using the cached path, because setFeed calls it
// before filling the cache.
bool BroadcastItem::updateUI()
{
    const CFeedData& own = m_feed.GetOwnPart();
    QString face;
    if (isOwnFeed()) {
        face = CUser::GetInstance()->GetFacePath();
    } else {
        CFriendSummary summary = CFriendMgr::GetInstance()->GetFriendSummaryInfo(own.GetPublishUserID());
        face = summary.GetFacePath();
    }
    ui->labelHeadPicture->setPixmap(FeedHtml::HeadPicture(face, 40, Qt::KeepAspectRatioByExpanding));
    // Only the user's own feeds can be deleted, so only they get the button.
    if (isOwnFeed())
        deleteButton();

    QString content;
    QString origin;
    buildFeedHtml(content, origin);
    if (!ui->textBrowserContentEdit) {
        ui->textBrowserContentEdit = Ui_BroadcastItem::makeBrowser(this, "textBrowserContentEdit");
        initContentBrowser(ui->textBrowserContentEdit);
        ui->verticalLayout_3->insertWidget(0, ui->textBrowserContentEdit);
    }
    ui->textBrowserContentEdit->setVisible(!content.isEmpty());
    setBrowserText(ui->textBrowserContentEdit, content);
    // The origin browser is created only when a feed has an origin part to show. One left from an
    // earlier feed is hidden, not deleted, and reused later.
    if (origin.isEmpty()) {
        if (ui->textBrowserFrom)
            ui->textBrowserFrom->hide();
    } else {
        setBrowserText(fromBrowser(), origin);
        ui->textBrowserFrom->show();
    }
    // Keeps the latest HTML for showEvent, which has to set it again on a browser that still has
    // no width by then. After the first show there is nothing to keep.
    if (!m_bShown) {
        m_strUnfittedContent = content;
        m_strUnfittedOrigin = origin;
    }
    ui->labelName->setText(own.GetPublishUserName());
    ui->labelTime->setText(FormatRelativeTime(own.GetFeedTime()));
    ui->labelReplyCont->setText(QString::number(own.GetCmntCount()));
    ui->labelFoeardCont->setText(QString::number(own.GetFwdCount()));
    return true;
}

void BroadcastItem::buildFeedHtml(QString& content, QString& origin) const
{
    FeedHtml::BuildFeedHtml(m_feed, content, origin);
}

// Rewrites only the relative time, so refreshing it does not rebuild the HTML or lay out the
// browsers.
void BroadcastItem::updateTime()
{
    ui->labelTime->setText(FormatRelativeTime(m_feed.GetOwnPart().GetFeedTime()));
}

void BroadcastItem::addCommentCount()
{
    // Only the label changes; the count in m_feed stays. With 4 stored, the label shows 5 however
    // often this is called, until slot_FeedCmntCount stores a new number.
    ui->labelReplyCont->setText(QString::number(m_feed.GetOwnPart().GetCmntCount() + 1));
}

void BroadcastItem::setDeleteEnabled(bool enabled)
{
    // Remembered even without a button, because deleteButton applies it when it creates one.
    m_bDeleteEnabled = enabled;
    if (ui->toolButtonDelete)
        ui->toolButtonDelete->setEnabled(enabled);
}

void BroadcastItem::setButtonsEnabled(bool enabled)
{
    setDeleteEnabled(enabled);
    for (QToolButton* button : {ui->toolButtonForward, ui->toolButtonShare, ui->toolButtonReplay})
        button->setEnabled(enabled);
}

namespace {

void OfflineTip(QWidget* parent, const char* text)
{
    KOVXU::TipDlg::showTip(parent, QStringLiteral("提示"),
                           QStringLiteral("../resources/skins_1/icon/searchIcon.png"),
                           BroadcastItem::tr(text), 2, false);
}

}  // namespace

// Checks run from cheapest to most intrusive: offline state, the feed's own video still playing, a
// deletion already marked, and only then the question to the user.
void BroadcastItem::sl_Delete()
{
    if (CUser::GetInstance()->IsOffline()) {
        OfflineTip(this, "您已经处于离线状态，暂时无法删除广播，请上线后再次尝试！");
        return;
    }
    QString playing;
    if (MediaManager::GetInstance()->GetPlayingVideoFile(playing) && !playing.isEmpty() &&
        playing == m_feed.GetMediaFile()) {
        KOVXU::XMessageBox::showMessage(this, QStringLiteral("提示"),
                                        tr("该广播的视频正在播放，请先关闭视频！"), 2);
        return;
    }
    // Copied before the question is shown, so the request names the feed the user was asked about
    // even if m_feed is replaced meanwhile.
    const QString feedId = m_feed.GetOwnPart().GetFeedID();
    // A click while this feed is still marked only takes the mark away; it asks nothing and sends
    // nothing. The next click starts over with the question.
    if (!m_strDeletingFeedId.isEmpty() && m_strDeletingFeedId == feedId) {
        m_strDeletingFeedId.clear();
        return;
    }
    // The mark is set before the question appears. A refusal clears it below, while a confirmed
    // deletion leaves it standing when this method returns.
    m_strDeletingFeedId = feedId;
    RCS_LOG(3, "BroadcastItem::sl_Delete", "Enter sl_deleteBrodcast()");
    const int answer = KOVXU::XMessageBox::showWarningQuestion(
        this, QStringLiteral("提示"), tr("<a style=\"color:#555555;\">您确定删除这条广播吗？</a>"), false);
    if (answer == 1) {
        RCS_LOG(3, "BroadcastItem::sl_Delete", "Enter CFeedMgr::DelFeedByID()");
        // Disabled before the request goes out, so further clicks cannot send the same deletion
        // again while the answer is pending.
        setDeleteEnabled(false);
        FeedUiServices::instance()->DelFeedByID(feedId);
        KOVXU::MakeVideo::instance()->close();
    } else {
        setDeleteEnabled(true);
        m_strDeletingFeedId.clear();
    }
}

// Keeps one detail view per item: an existing one is raised and switched to the requested mode,
// otherwise a new one is created and filled. Forwarding and commenting therefore share a window.
void BroadcastItem::openViewDlg(bool comment)
{
    if (m_pViewDlg) {
        if (comment) {
            // showNormal also brings a maximised window back to its normal size. The forward
            // branch calls it only for a minimised window and leaves a maximised one as it is.
            m_pViewDlg->showNormal();
        } else {
            if (m_pViewDlg->isMinimized())
                m_pViewDlg->showNormal();
            m_pViewDlg->show();
        }
        m_pViewDlg->activateWindow();
    } else {
        m_pViewDlg = new KOVXU::ViewBrodcast(comment ? this : nullptr);
        connect(m_pViewDlg.data(), &QObject::destroyed, this, &BroadcastItem::onRemoveSendDlg);
        // Links clicked in the detail view go through the same handler as those in the item's own
        // browsers.
        connect(m_pViewDlg.data(), &KOVXU::ViewBrodcast::sig_openFileInFeed, this,
                &BroadcastItem::openFileInFeed);
        QString content;
        QString origin;
        buildFeedHtml(content, origin);
        // The view gets the feed before the repost text is prepared and before it is shown, so it
        // never appears empty.
        m_pViewDlg->setFeedData(m_feed, content, origin);
        if (!comment)
            m_pViewDlg->initRepostText();
        m_pViewDlg->show();
    }
    // Runs for new and existing views alike; without it, a view opened for forwarding would stay
    // in that mode when the user clicks comment.
    m_pViewDlg->selectMode(comment);
}

void BroadcastItem::sl_Forward()
{
    if (CUser::GetInstance()->IsOffline()) {
        OfflineTip(this, "您已经处于离线状态，暂时无法转发广播，请上线后再次尝试！");
        return;
    }
    openViewDlg(false);
}

void BroadcastItem::sl_Comment()
{
    if (CUser::GetInstance()->IsOffline()) {
        OfflineTip(this, "您已经处于离线状态，暂时无法评论好友广播，请上线后再试！");
        return;
    }
    openViewDlg(true);
}

void BroadcastItem::showShareTip(const QString& text)
{
    // showText expects screen coordinates, so the button's top-left corner is mapped to the screen
    // first and the tip placed 60 pixels below it.
    const QPoint at = ui->toolButtonShare->mapToGlobal(QPoint(0, 0)) + QPoint(0, 60);
    QToolTip::showText(at, text, this, geometry());
}

// Opens the share dialog only once the feed's media file is on disk. If it is missing, a download
// is started unless one is running, a tip asks the user to wait, and the method ends; the click is
// not remembered, so the user has to click again. For a repost, the frame path is stored in the
// origin part.
void BroadcastItem::sl_Shared()
{
    const bool repost = !m_feed.GetOwnPart().GetOriginFeedID().isEmpty();
    CFeedData& part = repost ? m_feed.OriginPart() : m_feed.OwnPart();
    CMultiMediaInfo media;
    m_feed.GetMultiMediaFileInfo(media);
    // The feed id becomes part of a file name, so the frame path is built only from an id this
    // check accepts; otherwise the thumbnail path already in media stays.
    if (IsSafeFeedFileId(part.GetFeedID())) {
        const QString frame = GetSnapShootConvertPath() + part.GetFeedID() + QStringLiteral(".jpg");
        media.m_strThumbnailFile = frame;
        // Written to the feed as well as to the local copy, because openShareDialog reads the
        // media info from m_feed again and would not see a change to the local one.
        part.media.m_strThumbnailFile = frame;
    }
    if (CUser::GetInstance()->IsOffline()) {
        OfflineTip(this, "您已经处于离线状态，暂时无法分享好友广播，请上线后再试！");
        return;
    }
    CDownloadService* downloads = CDownloadService::GetInstance();
    const QString wait = tr("正在下载多媒体文件，\n请稍后再试！");
    // For this class a missing thumbnail is fetched on the side and does not hold up sharing; only
    // a missing source file does.
    if (m_feed.GetOwnPart().GetFeedClass() == 4) {
        if (!IsFileExist(media.m_strThumbnailFile) &&
            !downloads->IsUrlDownloading(media.m_strThumbnailUrl, media.m_strThumbnailFile))
            m_feed.DownloadMultiMediaFile();
        if (!IsFileExist(media.m_strSrcFile)) {
            if (!downloads->IsUrlDownloading(media.m_strUrl, media.m_strSrcFile))
                FeedUiServices::instance()->RequestGetVideoFile(m_feed.GetOwnPart().GetFeedID());
            showShareTip(wait);
            return;
        }
    } else if (!media.m_strSrcFile.isEmpty() && !IsFileExist(media.m_strSrcFile)) {
        showShareTip(wait);
        if (!downloads->IsUrlDownloading(media.m_strUrl, media.m_strSrcFile)) {
            if (m_feed.GetOwnPart().GetFeedClass() == 2)
                m_feed.DownloadBigImageFile();
            else
                m_feed.DownloadMultiMediaFile();
        }
        return;
    }
    openShareDialog();
}

void BroadcastItem::openShareDialog()
{
    const bool repost = !m_feed.GetOwnPart().GetOriginFeedID().isEmpty();
    const QString text =
        repost ? m_feed.GetOriginPart().GetFeedContent() : m_feed.GetOwnPart().GetFeedContent();
    CMultiMediaInfo media;
    m_feed.GetMultiMediaFileInfo(media);
    // A dialog that is still open is only raised. It keeps the text and media given to it when it
    // was created.
    if (m_pShareDlg) {
        if (m_pShareDlg->isMinimized())
            m_pShareDlg->showNormal();
        m_pShareDlg->show();
        m_pShareDlg->activateWindow();
        return;
    }
    m_pShareDlg = new KOVXU::ChoiceGroupMembers(nullptr);
    m_pShareDlg->setTitle(QStringLiteral("选择分享对象"));
    m_pShareDlg->setShareContent(text, media);
    connect(m_pShareDlg.data(), &QObject::destroyed, this, &BroadcastItem::onFSendSelectDlgDestoryed);
    m_pShareDlg->show();
    // Beside the main panel, as the panel's own pickers open, where the panel cannot cover it.
    KOVXU::BDialog::placeBeside(m_pShareDlg, KOVXU::BDialog::mainPanel());
}

void BroadcastItem::sl_LookUpFriend()
{
    // Turns the click on the name into a link, so it takes the same route as links clicked in the
    // text.
    openFileInFeed(QStringLiteral("mirel:") + m_feed.GetOwnPart().GetPublishUserID());
}

void BroadcastItem::sl_brodcastContentEdit_anchorClicked(const QUrl& url)
{
    openFileInFeed(url.toString());
}

void BroadcastItem::sl_brodcastFrom_anchorClicked(const QUrl& url)
{
    openFileInFeed(url.toString());
}

// Keeps one profile window per user id: a second request raises the open window instead of
// creating another.
void BroadcastItem::sl_lookNoFriendPro(QString userId)
{
    if (m_mapStrangerDlg.contains(userId)) {
        if (QWidget* dlg = m_mapStrangerDlg.value(userId)) {
            if (dlg->isMinimized())
                dlg->showNormal();
            dlg->show();
            dlg->activateWindow();
        }
        return;
    }
    if (userId.isEmpty())
        return;
    auto* dlg = new KOVXU::FriendProfileDlg(nullptr);
    dlg->setProfileType(1);
    dlg->loadFriendInfo(userId);
    dlg->setUserID(userId);
    dlg->show();
    // The map holds plain pointers, so the entry has to go when the window is destroyed; otherwise
    // the next lookup would use a dangling pointer.
    connect(dlg, &QObject::destroyed, this, &BroadcastItem::onRemoveStrangerDetailsDlgMap);
    m_mapStrangerDlg.insert(userId, dlg);
}

// The map is keyed by user id but the signal delivers only the object, hence the search by value.
// By now the window's own destructor has already run, so the pointer is compared and never used as
// a widget.
void BroadcastItem::onRemoveStrangerDetailsDlgMap(QObject* object)
{
    if (!object)
        return;
    for (auto it = m_mapStrangerDlg.begin(); it != m_mapStrangerDlg.end(); ++it) {
        if (it.value() == object) {
            // Erasing invalidates the iterator, so the loop must end here. Nothing is missed, as
            // each window is entered once.
            m_mapStrangerDlg.erase(it);
            return;
        }
    }
}

void BroadcastItem::onRemoveSendDlg(QObject*)
{
    // The guarded pointer is already null when destroyed is emitted; the assignment merely states
    // the result.
    m_pViewDlg = nullptr;
}

void BroadcastItem::onFSendSelectDlgDestoryed(QObject*)
{
    m_pShareDlg = nullptr;
}

void BroadcastItem::slot_FeedFwdCount(const QString& feedId, int count)
{
    if (feedId != m_feed.GetOwnPart().GetFeedID())
        return;
    // Stored in m_feed too, so a later updateUI shows the new number and not the old one.
    m_feed.OwnPart().fwdCount = count;
    ui->labelFoeardCont->setText(QString::number(count));
}

void BroadcastItem::slot_FeedCmntCount(const QString& feedId, int count)
{
    if (feedId != m_feed.GetOwnPart().GetFeedID())
        return;
    m_feed.OwnPart().cmntCount = count;
    ui->labelReplyCont->setText(QString::number(count));
}

void BroadcastItem::slot_GetFeedCommentResponse(int result, const QString& feedId, const CFeedCmntList& list)
{
    // A failed or empty answer leaves the shown count untouched, as does one for another feed.
    if (result != 0 || list.isEmpty() || feedId != m_feed.GetOwnPart().GetFeedID())
        return;
    // The answer is the newest page of the comments: short of a full page it holds them all; a
    // full one says only that there are at least that many, and a larger count shown stays.
    int count = list.size();
    // For example, with a page size of 10, an answer of 4 comments shows 4. An answer of 10 leaves
    // a shown 25 alone but raises a shown 7 to 10.
    if (count >= GetCmntNumPerPage())
        count = std::max(count, ui->labelReplyCont->text().toInt());
    ui->labelReplyCont->setText(QString::number(count));
}

// Fills in the name of a reposted feed's publisher when it arrives late, then redraws the item and
// refreshes an open detail view, which holds HTML built with the old name.
void BroadcastItem::sl_UserDisplayName(const QString& userId, const QString& name)
{
    CFeedData& origin = m_feed.OriginPart();
    // The empty check matters because a feed without an origin may have an empty publisher id
    // there, which an empty userId would match.
    if (userId.isEmpty() || userId != origin.GetPublishUserID())
        return;
    // Only a placeholder is replaced: a name that is empty or merely repeats the user id. A real
    // name already present stays.
    if (!origin.publishUserName.isEmpty() && origin.publishUserName != userId)
        return;
    origin.publishUserName = name;
    updateUI();
    if (m_pViewDlg) {
        QString content;
        QString from;
        buildFeedHtml(content, from);
        m_pViewDlg->setFeedData(m_feed, content, from);
    }
}

void BroadcastItem::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A direct QWidget subclass draws no style sheet background or border by itself; painting
    // PE_Widget through the style makes them appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void BroadcastItem::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_bShown)
        return;
    // Set before the fitting below, so from here on setBrowserText hands text directly to the
    // browser.
    m_bShown = true;
    // The children are shown by now, each browser resized to its width by the layout and fitted;
    // one the layout left at its first size still waits for its fit.
    const auto fit = [](TextLabel* browser, const QString& html) {
        // Only a browser still without a page width is set again; the others were fitted by the
        // layout, and a second pass would be wasted work.
        if (browser && !browser->isHidden() && browser->document()->pageSize().isNull())
            browser->setText(html);
    };
    fit(ui->textBrowserContentEdit, m_strUnfittedContent);
    fit(ui->textBrowserFrom, m_strUnfittedOrigin);
    m_strUnfittedContent.clear();
    m_strUnfittedOrigin.clear();
}

void BroadcastItem::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    if (isOwnFeed()) {
        // The button and the time label swap places: the button shows while the pointer is inside,
        // and leaveEvent restores the time.
        deleteButton()->show();
        ui->labelTime->hide();
    }
}

void BroadcastItem::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (isOwnFeed()) {
        ui->labelTime->show();
        deleteButton()->hide();
    }
    // The person card is one shared instance, so an item hides it when the pointer leaves; a quick
    // exit may bring no further mouse move to do it.
    KOVXU::IndexTipsWidget* tips = KOVXU::IndexTipsWidget::instance();
    if (tips->isVisible())
        tips->hide();
}

void BroadcastItem::mouseMoveEvent(QMouseEvent* event)
{
    KOVXU::IndexTipsWidget* tips = KOVXU::IndexTipsWidget::instance();
    if (ui->labelHeadPicture->geometry().contains(event->pos())) {
        // The card is placed and filled once, when it appears. Further moves over the picture
        // leave it where it is.
        if (!tips->isVisible()) {
            const QPoint global = event->globalPos();
            const QPoint local = event->pos();
            // The global minus the local position gives the item's left screen edge, and the card
            // goes to the left of it. With that edge at 500 and a card 200 wide, left is 300. With
            // the edge at 100 it would be -100, so the card goes right: for an item at x 0 in its
            // parent and 300 wide, 100 + 299 + 16 = 415.
            int left = global.x() - local.x() - tips->width();
            if (left < 0)
                left = global.x() - local.x() + geometry().right() + 16;
            const int top = global.y() - local.y() + ui->labelHeadPicture->y();
            tips->move(left, top);
            tips->setTipData(
                {m_strFacePath, m_strShowName, m_strSignature, m_feed.GetOwnPart().GetPublishUserID()});
            tips->show();
        }
    } else if (tips->isVisible()) {
        tips->hide();
    }
    QWidget::mouseMoveEvent(event);
}
