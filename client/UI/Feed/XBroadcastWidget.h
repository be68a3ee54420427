// The feed list page of the broadcast window: the feeds the user receives, newest first, as feed
// items in a stacking list below a bar with a refresh button.
//
// The page decides when feeds are fetched from the feed manager: the newest page when the window
// asks for it (GetAllBroadcast) and, in place of the listed feeds, on the refresh button; newer
// feeds on reaching the top of the list and on a new-feed notice while the list shows its top; the
// next older page on reaching the bottom. Fetched feeds go in at their place by publish time (an equal time
// goes above, but of two numbered feeds the higher number); a feed already listed is not added again.
//
// The list builds an item for the newest kShownPage feeds only, and kShownPage more each time its
// bottom is reached while fetched feeds wait below them; the server is asked for older feeds once
// none wait. A window with hundreds of fetched feeds thus holds a few screens of items, each a
// dozen widgets that the screen reader walks, rather than one item per feed. Items scrolled more
// than a view's height out of the view are hidden, keeping their room in the list, and shown again
// as they come near it: what the screen reader walks stays about three views of items however far
// the user has scrolled. The user's own published and
// forwarded feeds go to the top as soon as the server accepts them; a confirmed deletion removes its item.
// Every 30 s every item rewrites its relative time; every few seconds while the page shows, the comment
// counts of the user's own broadcasts are asked for.
//
// Fetch in progress: set by the first-page request, cleared by the next page answer or, when the
// feed manager never answers (it is silent on a failed or empty page), once the fetch time limit
// has passed, so that a lost answer does not block the list for good.
//
// The list owns the items; the page keeps, per listed item, only the id and the time that its
// walks compare. GUI thread only.
#pragma once

#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedCmnt.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class BroadcastItem;
class CatLogListWidget;
class QTimer;
class QToolButton;

namespace Ui {
class XBroadcastWidget;
}

namespace KOVXU {

class XBroadcastWidget : public QWidget
{
    Q_OBJECT
public:
    // How often the items rewrite their relative time, and how long a first-page request may stay
    // unanswered before the page asks again.
    static constexpr int kRefreshTimeMs = 30000;
    // How often, while the page shows, the comment counts of the user's own broadcasts are asked.
    static constexpr int kCommentPollMs = 3000;
    static constexpr int kFetchTimeLimitMs = 30000;
    // The items built at first, and how many more each reach of the bottom builds.
    static constexpr int kShownPage = 10;

    explicit XBroadcastWidget(QWidget* parent = nullptr);
    ~XBroadcastWidget() override;

    // Requests the newest page unless offline or a first-page request is unanswered.
    void GetAllBroadcast();
    // Stops a playing clip and removes every item.
    void DeleteAllFeedItems();
    // Requests the feeds newer than the top item (the newest page for an empty list); false when
    // nothing was sent because a first-page request is unanswered or the user is offline.
    bool GetNewFeed();
    // The first item from the top whose feed id is `feedId` (exact); null when none.
    BroadcastItem* GetItemById(const QString& feedId) const;
    // Adds a fetched feed at its place by publish time unless its id is listed: as an item when
    // that place is among the items or they are fewer than the shown page, else among the feeds
    // waiting below them.
    void AddFeedItem(const CFeed& feed);
    // Builds the items of the next kShownPage waiting feeds; false when none waited.
    bool ShowMoreItems();
    // The fetched feeds that wait below the items for the bottom to be reached.
    int waitingCount() const { return m_waiting.size(); }

    CatLogListWidget* listWidget() const { return m_pListWidget; }
    QToolButton* refreshButton() const;
    QTimer* refreshTimer() const { return m_pRefreshTimer; }
    bool fetchInProgress() const { return m_bFetching; }
    // The time limit on an unanswered first-page request (kFetchTimeLimitMs by default).
    void setFetchTimeLimit(int ms);

signals:
    // A friend's profile (system id, user id) or the user's own, asked for by an item.
    void sig_openFriendProInfo(const QString& systemId, const QString& userId);
    void sig_lookMyProInfo();

public slots:
    void sl_RefreshFeedTime();
    void slot_RecvFeed(bool hasNew);
    void slot_PublishFeedResponse(int result, const CFeed& feed);
    void slot_GetRecvFeedResponse(int result, const CFeedList& list);
    void slot_ForwardResponse(int result, const CFeed& feed);
    void slot_CommentResponse(int result, const CFeedCmnt& comment);
    void slot_DeleteFeedResponse(int result, const QString& feedId);
    void sl_valueChanged(int value);
    void on_toolButtonRubsh_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    // Sends one page request to the feed manager (tests replace it to see the requests).
    virtual void RequestFeeds(const QString& feedId, bool newer);

private:
    // What the list walks compare, kept per listed item so that a walk neither copies feeds nor
    // parses times: the feed id and the publish time as a number that orders like the time.
    struct Listed
    {
        QString id;
        qint64 time = 0;
        qint64 number = -1;  // the id as a number (the server numbers feeds in order); -1 for none
        // Whether this listed feed is not later than `added`, so that `added` goes above it: an
        // earlier or equal time, except that of two numbered feeds within one second the higher
        // number is the later (a page comes newest first, and each next one would go above).
        bool notLaterThan(const Listed& added) const
        {
            if (time != added.time)
                return time < added.time;
            return number < 0 || added.number < 0 || number <= added.number;
        }
    };
    static Listed ListedOf(const CFeed& feed);
    const Listed& listedOf(QWidget* item) const;
    const Listed& remember(QWidget* item, const Listed& listed) const;

    // A fetched feed without an item yet, below every item, in list order.
    struct Waiting
    {
        CFeed feed;
        Listed listed;
    };
    int waitingIndex(const QString& feedId) const;
    // Items that do not fill the list leave no bottom to reach: once the list has laid them out,
    // the next waiting feeds are built while it shows no scroll range.
    void checkBottomLater();
    // Hides the items far out of the view and shows those near it (on the next turn, once).
    void updateShownItemsLater();
    void updateShownItems();

    BroadcastItem* newItem(const CFeed& feed);
    void insertItem(BroadcastItem* item, int index);
    bool offline() const;
    // Asks the comments of the user's own broadcasts in the list, whose items take their comment
    // counts from the answers: comments by others come without a notice.
    void refreshOwnCommentCounts();

    CatLogListWidget* m_pListWidget = nullptr;
    Ui::XBroadcastWidget* ui = nullptr;
    bool m_bFetching = false;
    QTimer* m_pRefreshTimer = nullptr;
    QTimer* m_pCommentPoll = nullptr;
    QTimer* m_pFetchLimit = nullptr;
    mutable QHash<const QWidget*, Listed> m_listed;
    QList<Waiting> m_waiting;
    // The most items that fetched feeds are built into before they wait (a soft bound: the user's
    // own and newer feeds go in on top whatever it is).
    int m_shownLimit = kShownPage;
    bool m_bBottomCheckPending = false;
    QTimer* m_pShownUpdate = nullptr;
    // The items hidden for being far out of the view (only they are shown again).
    QSet<const QWidget*> m_far;
};

}  // namespace KOVXU
