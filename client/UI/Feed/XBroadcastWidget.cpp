/*
 * Keeps a feed page in step with the feed manager: page requests leave through RequestFeeds,
 * answers come back as signals, and each fetched feed passes through AddFeedItem, which builds an
 * item for it or parks it in m_waiting. Scrolling drives the rest: sl_valueChanged turns parked
 * feeds into items before it asks the server for older ones, and a deferred pass hides items far
 * from the view. Walks over the list compare the small records in m_listed instead of whole feeds,
 * so a record has to go when its item goes.
 */
#include "client/UI/Feed/XBroadcastWidget.h"

#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Chat/MakeVideo.h"
#include "client/UI/Feed/BroadcastItem.h"
#include "client/UI/Feed/CatLogListWidget.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/UI/Feed/ui_XBroadcastWidget.h"
#include "client/api/MediaManager.h"
#include "client/core/ClientConfig.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>

#include <QtWidgets/QScrollBar>
#include <limits>

namespace KOVXU {

namespace {

constexpr int kForwardOriginDeleted = 204009146;
constexpr int kCommentFeedDeleted = 204009165;

// Stops whatever clip the media manager plays, closing the shared video window for a video.
void StopPlayingMedia()
{
    MediaManager* media = MediaManager::GetInstance();
    QString file;
    // The video is looked at first and the audio only in the else branch, so one call stops at
    // most one clip; an empty file name counts as nothing playing.
    if (media->GetPlayingVideoFile(file) && !file.isEmpty()) {
        media->PlayMediaStop();
        MakeVideo::instance()->close();
    } else if (media->GetPlayingAudioFile(file) && !file.isEmpty()) {
        media->PlayMediaStop();
    }
}

// A publish time "yyyy-MM-dd hh:mm:ss" as the number yyyyMMddhhmmss, which orders like the time;
// any other text (or an impossible date or time) as the lowest number, the oldest.
qint64 TimeKey(const QString& text)
{
    constexpr qint64 kInvalid = std::numeric_limits<qint64>::min();
    static const char kForm[] = "dddd-dd-dd dd:dd:dd";
    // sizeof counts the terminating null, so the form's 20 bytes give the 19 characters that a
    // text must have. The length check also keeps text[i] and kForm[i] in range in the loop below.
    if (text.size() != int(sizeof(kForm)) - 1)
        return kInvalid;
    int fields[6] = {};
    int field = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (kForm[i] != 'd') {
            if (c != QLatin1Char(kForm[i]))
                return kInvalid;
            // A matching separator closes the current field. The form has five separators, so
            // field ends at 5 and stays within the six entries.
            ++field;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            fields[field] = fields[field] * 10 + (c.unicode() - '0');
        } else {
            return kInvalid;
        }
    }
    // Digits in the right places can still name no real moment, such as month 13 or hour 25; such
    // a text sorts as the oldest too.
    if (!QDate::isValid(fields[0], fields[1], fields[2]) || !QTime::isValid(fields[3], fields[4], fields[5]))
        return kInvalid;
    // Each field after the year takes two decimal digits, so 2024-03-05 10:20:30 becomes
    // 20240305102030. The fields run from year to second, which makes a larger key a later time;
    // the value needs 64 bits.
    qint64 key = 0;
    for (int value : fields)
        key = key * 100 + value;
    return key;
}

void ShowFailure(QWidget* parent, const QString& text)
{
    XMessageBox::showMessage(parent, QStringLiteral("提示"), text, 2);
}

}  // namespace

XBroadcastWidget::XBroadcastWidget(QWidget* parent) : QWidget(parent), ui(new Ui::XBroadcastWidget)
{
    m_pListWidget = new CatLogListWidget(this);
    m_pListWidget->setObjectName(QStringLiteral("currentCatWidget"));
    ui->setupUi(this);
    m_pListWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pListWidget->setStyleSheet(QStringLiteral("#currentCatWidget{border:0px;background:transparent;}"));
    ui->verticalLayout->addWidget(m_pListWidget);
    ui->toolButtonRubsh->setStyleSheet(
        QStringLiteral("#toolButtonRubsh {background:url(\"../Resources/Skins_1/Icon/refresh.png\");}"));

    m_pRefreshTimer = new QTimer(this);
    m_pRefreshTimer->setInterval(kRefreshTimeMs);
    connect(m_pRefreshTimer, &QTimer::timeout, this, &XBroadcastWidget::sl_RefreshFeedTime);
    m_pRefreshTimer->start();
    // Comments on the user's own broadcasts come with no notice: while the page shows, their
    // counts are asked for often enough that one shows within seconds.
    m_pCommentPoll = new QTimer(this);
    m_pCommentPoll->setInterval(kCommentPollMs);
    connect(m_pCommentPoll, &QTimer::timeout, this, [this] {
        if (isVisible())
            refreshOwnCommentCounts();
    });
    m_pCommentPoll->start();

    // Started by GetAllBroadcast and stopped by slot_GetRecvFeedResponse. When it runs out it only
    // releases m_bFetching; it sends no request itself.
    m_pFetchLimit = new QTimer(this);
    m_pFetchLimit->setSingleShot(true);
    m_pFetchLimit->setInterval(kFetchTimeLimitMs);
    connect(m_pFetchLimit, &QTimer::timeout, this, [this] {
        RCS_LOG(2, "XBroadcastWidget::GetAllBroadcast",
                "No answer to the first page: the list may ask again");
        m_bFetching = false;
    });

    CFeedMgr* feeds = CFeedMgr::GetInstance();
    connect(feeds, &CFeedMgr::signalRecvFeed, this, &XBroadcastWidget::slot_RecvFeed);
    connect(feeds, &CFeedMgr::signalPublishFeedResponse, this, &XBroadcastWidget::slot_PublishFeedResponse);
    connect(feeds, &CFeedMgr::signalGetRecvFeedListResponse, this,
            &XBroadcastWidget::slot_GetRecvFeedResponse);
    connect(feeds, &CFeedMgr::signal_ForwardResponse, this, &XBroadcastWidget::slot_ForwardResponse);
    connect(feeds, &CFeedMgr::signal_CommentResponse, this, &XBroadcastWidget::slot_CommentResponse);
    connect(feeds, &CFeedMgr::signalDeleteFeedResponse, this, &XBroadcastWidget::slot_DeleteFeedResponse);
    connect(m_pListWidget->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &XBroadcastWidget::sl_valueChanged);
    // A zero-interval single shot merges bursts: starting it again while it is pending leaves one
    // timeout, so many scroll signals and insertions in one turn of the event loop cost a single
    // walk over the items.
    m_pShownUpdate = new QTimer(this);
    m_pShownUpdate->setSingleShot(true);
    m_pShownUpdate->setInterval(0);
    connect(m_pShownUpdate, &QTimer::timeout, this, &XBroadcastWidget::updateShownItems);
    QScrollBar* bar = m_pListWidget->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &XBroadcastWidget::updateShownItemsLater);
    // Adding, removing or resizing items can change which of them are near the view without moving
    // the scroll value, so a change of range asks for the pass as well.
    connect(bar, &QScrollBar::rangeChanged, this, &XBroadcastWidget::updateShownItemsLater);
}

XBroadcastWidget::~XBroadcastWidget()
{
    delete m_pRefreshTimer;
    m_pRefreshTimer = nullptr;
    // The list goes here, while the members still exist: the items' destroyed handlers remove
    // entries from m_listed and m_far. Left to the QWidget destructor, the items would die after
    // those containers and the handlers would touch destroyed members.
    delete m_pListWidget;
    m_pListWidget = nullptr;
    delete ui;
    ui = nullptr;
}

QToolButton* XBroadcastWidget::refreshButton() const
{
    return ui->toolButtonRubsh;
}

void XBroadcastWidget::setFetchTimeLimit(int ms)
{
    m_pFetchLimit->setInterval(ms);
}

bool XBroadcastWidget::offline() const
{
    return CUser::GetInstance()->IsOffline();
}

void XBroadcastWidget::RequestFeeds(const QString& feedId, bool newer)
{
    CFeedMgr::GetInstance()->GetAllFeed(feedId, newer);
}

void XBroadcastWidget::GetAllBroadcast()
{
    if (offline() || m_bFetching)
        return;
    // The flag and the time limit are set before the request goes out, so an answer delivered
    // during the call would release them and not be overwritten afterwards.
    m_bFetching = true;
    m_pFetchLimit->start();
    RequestFeeds(QString(), true);
}

// This request leaves m_bFetching unset and has no time limit, so a lost answer to it blocks
// nothing.
bool XBroadcastWidget::GetNewFeed()
{
    if (m_bFetching || offline())
        return false;
    const QList<QWidget*> items = m_pListWidget->getItems();
    // An empty list asks for the newest page, as the first page does, without waiting for it.
    const QString topId = items.isEmpty() ? QString() : listedOf(items.first()).id;
    RequestFeeds(topId, true);
    return true;
}

BroadcastItem* XBroadcastWidget::GetItemById(const QString& feedId) const
{
    for (QWidget* item : m_pListWidget->getItems()) {
        // The cast below relies on the list holding BroadcastItem widgets only, as newItem makes
        // them.
        if (listedOf(item).id == feedId)
            return static_cast<BroadcastItem*>(item);
    }
    return nullptr;
}

XBroadcastWidget::Listed XBroadcastWidget::ListedOf(const CFeed& feed)
{
    const CFeedData& own = feed.GetOwnPart();
    bool numbered = false;
    // An id of "105" gives the number 105, while "abc" or "-3" gives -1, which tells notLaterThan
    // to decide by time alone. Lookups compare the id as text, so they work for either kind.
    const qint64 number = own.feedID.toLongLong(&numbered);
    return Listed{own.feedID, TimeKey(own.feedTime), numbered && number >= 0 ? number : -1};
}

// The reference points into m_listed. Callers compare it or copy from it at once; do not hold it
// across another call that may insert, since a growing hash can move its entries.
const XBroadcastWidget::Listed& XBroadcastWidget::listedOf(QWidget* item) const
{
    const auto it = m_listed.constFind(item);
    if (it != m_listed.constEnd())
        return *it;
    // An item put into the list by someone else.
    return remember(item, ListedOf(static_cast<BroadcastItem*>(item)->getFeed()));
}

const XBroadcastWidget::Listed& XBroadcastWidget::remember(QWidget* item, const Listed& listed) const
{
    // However the item goes, its entry goes with it, so a later item at the same address never
    // meets a stale one.
    connect(item, &QObject::destroyed, this, [this, item] { m_listed.remove(item); });
    return *m_listed.insert(item, listed);
}

void XBroadcastWidget::updateShownItemsLater()
{
    m_pShownUpdate->start();
}

void XBroadcastWidget::updateShownItems()
{
    // An item's isVisible is false while its list is hidden, so a pass made then could not tell
    // which items are on display.
    if (!m_pListWidget->isVisible())
        return;
    const int view = m_pListWidget->viewport()->height();
    // The band reaches one view above and one below the visible part. With a view of 600 and a
    // scroll value of 1000, the visible part is 1000 to 1600 and the band 400 to 2200; an item
    // that only partly overlaps the band counts as near.
    const int top = m_pListWidget->verticalScrollBar()->value() - view;
    const int bottom = m_pListWidget->verticalScrollBar()->value() + 2 * view;
    for (QWidget* item : m_pListWidget->getItems()) {
        const QRect place = item->geometry();
        const bool near = place.bottom() >= top && place.top() <= bottom;
        // remove returns true only for an item that this pass hid earlier, so an item hidden for
        // another reason is not shown here.
        if (near && m_far.remove(item)) {
            item->show();
        } else if (!near && item->isVisible()) {
            m_far.insert(item);
            item->hide();
        }
    }
}

BroadcastItem* XBroadcastWidget::newItem(const CFeed& feed)
{
    auto* item = new BroadcastItem(m_pListWidget->widget());
    // Hidden far out of the view, it keeps its room, so the list and its scroll range stay.
    QSizePolicy policy = item->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    item->setSizePolicy(policy);
    // Without this, a new item allocated at the address of a deleted one could be taken for an
    // item that was hidden here.
    connect(item, &QObject::destroyed, this, [this, item] { m_far.remove(item); });
    connect(item, &BroadcastItem::sig_openFriendProInfo, this, &XBroadcastWidget::sig_openFriendProInfo);
    connect(item, &BroadcastItem::sig_lookMyProInfo, this, &XBroadcastWidget::sig_lookMyProInfo);
    item->setFeed(feed);
    remember(item, ListedOf(feed));
    return item;
}

void XBroadcastWidget::insertItem(BroadcastItem* item, int index)
{
    // The pass is only scheduled here and runs from the event loop, after the item has been put
    // in. A negative index means the bottom of the list.
    updateShownItemsLater();
    if (index < 0)
        m_pListWidget->addItem(item, 0);
    else
        m_pListWidget->insertItem(item, 0, index);
}

int XBroadcastWidget::waitingIndex(const QString& feedId) const
{
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting[i].listed.id == feedId)
            return i;
    }
    return -1;
}

void XBroadcastWidget::AddFeedItem(const CFeed& feed)
{
    const Listed added = ListedOf(feed);
    // Both places are searched, so pages that overlap can be merged without listing a feed twice.
    if (GetItemById(added.id) || waitingIndex(added.id) >= 0)
        return;
    // Above the first listed feed that is not later; at the bottom when every one is later.
    const QList<QWidget*> items = m_pListWidget->getItems();
    // The walk relies on the items standing newest first. If feeds 7 and 5 carry the same second
    // and 6 arrives, 7 is later than 6 and is passed, 5 is not, and 6 goes in between them.
    for (int i = 0; i < items.size(); ++i) {
        if (listedOf(items[i]).notLaterThan(added)) {
            insertItem(newItem(feed), i);
            return;
        }
    }
    // Reached when the feed belongs below every item. It may become the bottom item only if
    // nothing waits: otherwise it could land above waiting feeds that are newer than it.
    if (m_waiting.isEmpty() && items.size() < m_shownLimit) {
        insertItem(newItem(feed), -1);
        return;
    }
    int index = m_waiting.size();
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting[i].listed.notLaterThan(added)) {
            index = i;
            break;
        }
    }
    m_waiting.insert(index, Waiting{feed, added});
}

bool XBroadcastWidget::ShowMoreItems()
{
    if (m_waiting.isEmpty())
        return false;
    // The limit grows from the count before the loop. With 23 items and 4 feeds waiting it becomes
    // 33 while 27 items exist, so the next 6 older feeds fetched become items directly.
    m_shownLimit = m_pListWidget->getItems().size() + kShownPage;
    for (int i = 0; i < kShownPage && !m_waiting.isEmpty(); ++i)
        insertItem(newItem(m_waiting.takeFirst().feed), -1);
    checkBottomLater();
    return true;
}

void XBroadcastWidget::checkBottomLater()
{
    if (m_waiting.isEmpty() || m_bBottomCheckPending)
        return;
    m_bBottomCheckPending = true;
    // After the list has shown and laid out the items put in meanwhile (queued before this).
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before ShowMoreItems, which calls checkBottomLater again; with the flag
            // still set that call would return and the filling would stop after one round. The
            // rounds end when a scroll range appears or nothing waits.
            m_bBottomCheckPending = false;
            if (isVisible() && m_pListWidget->verticalScrollBar()->maximum() == 0)
                ShowMoreItems();
        },
        Qt::QueuedConnection);
}

void XBroadcastWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A check that ran while the page was hidden built nothing, so it is asked for again now.
    checkBottomLater();
}

void XBroadcastWidget::DeleteAllFeedItems()
{
    // Emptied before the items go, so that a scroll change caused by the removals finds no waiting
    // feed to build.
    m_waiting.clear();
    m_shownLimit = kShownPage;
    for (QWidget* item : m_pListWidget->getItems()) {
        StopPlayingMedia();
        // The static playing mark is dropped before the item is removed, so it does not outlive
        // the widget.
        if (item == BroadcastItem::playingItem())
            BroadcastItem::clearPlayingItem();
        m_pListWidget->removeItem(item);
    }
}

void XBroadcastWidget::slot_GetRecvFeedResponse(int result, const CFeedList& list)
{
    if (result != -1 && !list.isEmpty()) {
        for (const CFeed& feed : list)
            AddFeedItem(feed);
        checkBottomLater();
    } else {
        RCS_LOG(2, "XBroadcastWidget::slot_GetRecvFeedResponse",
                "Get feed is failed or Get feedList is empty!");
    }
    // Released for a failed or empty page as well, so the list can ask again without waiting for
    // the time limit.
    m_bFetching = false;
    m_pFetchLimit->stop();
}

void XBroadcastWidget::slot_RecvFeed(bool hasNew)
{
    if (!hasNew)
        return;
    QScrollBar* bar = m_pListWidget->verticalScrollBar();
    // Away from the top a notice is passed over; scrolling back up makes sl_valueChanged call this
    // slot, which fetches the newer feeds then.
    if (bar->sliderPosition() == bar->minimum() && !offline())
        GetNewFeed();
}

void XBroadcastWidget::sl_valueChanged(int value)
{
    if (offline() || !m_pListWidget)
        return;
    QScrollBar* bar = m_pListWidget->verticalScrollBar();
    // Fetched feeds waiting below show first; the server is asked for older ones once none wait.
    if (value != bar->minimum() && value == bar->maximum() && ShowMoreItems())
        return;
    const QList<QWidget*> items = m_pListWidget->getItems();
    if (items.size() > GetMaxFeedLocalCacheSize())
        return;
    if (value == bar->minimum()) {
        slot_RecvFeed(true);
    } else if (value == bar->maximum() && !items.isEmpty() && !m_bFetching) {
        const QString bottomId = listedOf(items.last()).id;
        RequestFeeds(bottomId, false);
    }
}

void XBroadcastWidget::on_toolButtonRubsh_clicked()
{
    if (offline() || m_bFetching)
        return;
    // The list is read anew from the newest page: a broadcast deleted since it was fetched goes,
    // and every count is the server's (fetching newer feeds only would keep both stale).
    // Asked first: the list's move to its top as it empties then asks nothing more.
    GetAllBroadcast();
    DeleteAllFeedItems();
    m_pListWidget->verticalScrollBar()->setSliderPosition(0);
}

void XBroadcastWidget::refreshOwnCommentCounts()
{
    // The newest of them, at most this many per pass.
    const int kMostAsked = 10;
    if (offline())
        return;
    const QString own = CUser::GetInstance()->GetUserID();
    int asked = 0;
    for (QWidget* item : m_pListWidget->getItems()) {
        const CFeed feed = static_cast<BroadcastItem*>(item)->getFeed();
        const CFeedData& part = feed.GetOwnPart();
        // Only the item's own part counts, so someone else's repost of a broadcast by the user is
        // skipped. Skipped items do not use up the limit on requests.
        if (part.GetFeedID().isEmpty() || part.GetPublishUserID() != own)
            continue;
        FeedUiServices::instance()->GetFeedComment(part.GetFeedID(), own);
        if (++asked == kMostAsked)
            break;
    }
}

void XBroadcastWidget::slot_PublishFeedResponse(int result, const CFeed& feed)
{
    // The item goes to the top without a comparison of times. newItem records its id, so a later
    // page that carries the same feed is dropped by AddFeedItem.
    if (result == 0)
        insertItem(newItem(feed), 0);
}

void XBroadcastWidget::slot_ForwardResponse(int result, const CFeed& feed)
{
    if (result == 0)
        insertItem(newItem(feed), 0);
    else if (result == kForwardOriginDeleted)
        ShowFailure(this, tr("原始广播已经被删除，不能进行转发！"));
}

void XBroadcastWidget::slot_CommentResponse(int result, const CFeedCmnt& comment)
{
    Q_UNUSED(comment);
    if (result == -1)
        ShowFailure(this, tr("广播评论失败！"));
    else if (result == kCommentFeedDeleted)
        ShowFailure(this, tr("该广播已删除，不能进行评论！"));
}

void XBroadcastWidget::slot_DeleteFeedResponse(int result, const QString& feedId)
{
    const int waiting = waitingIndex(feedId);
    // A feed still waiting has no item to update; it is dropped only on success, and a failed
    // deletion leaves it in its place.
    if (waiting >= 0 && result == 0)
        m_waiting.removeAt(waiting);
    BroadcastItem* item = GetItemById(feedId);
    if (!item)
        return;
    if (item == BroadcastItem::playingItem()) {
        BroadcastItem::clearPlayingItem();
        StopPlayingMedia();
    }
    // Done for success and failure alike, and ahead of removeItem, after which the item should no
    // longer be touched.
    item->m_strDeletingFeedId.clear();
    if (result != 0) {
        ShowFailure(this, tr("删除广播失败！"));
        item->setDeleteEnabled(true);
    } else {
        m_pListWidget->removeItem(item);
    }
}

void XBroadcastWidget::sl_RefreshFeedTime()
{
    // Items hidden far from the view are rewritten too, so their times are current when they are
    // shown again.
    for (QWidget* item : m_pListWidget->getItems())
        static_cast<BroadcastItem*>(item)->updateTime();
}

}  // namespace KOVXU
