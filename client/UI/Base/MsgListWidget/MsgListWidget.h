// The HTML message view of every conversation window: a web view on the page template
// "../Resources/Template/index.html" that the view never rebuilds. It adds HTML fragments to the
// page (message blocks, notices, history entries, received-file notices) and later changes single
// elements in place (the status of a sent message, pictures, voice elements, progress bars).
//
// Blocks: the page element "msg_root" holds root blocks "msg_root_<n>", each a title and one or
// more message divs "msg_<id>". New messages of one side join the current block for 60 s after it
// was opened; the page keeps about 110 message divs, the oldest going first.
//
// Media: pictures and voice clips are put in as placeholders and replaced when their download
// ends; one 200 ms timer moves the download bars (from MediaProgressRegistry) and the play bar of
// the voice message being played. Results that come before the first batch is shown wait in
// pending maps and are applied after every batch.
//
// Every link click is handed back by scheme and data (signalClickedLinkUrl). Text from other
// people is HTML-escaped before it reaches the page; the page itself is locked down (MsgViewPage).
//
// GUI thread only. clearView waits for the reload in a local event loop, so calls into the view
// can arrive before it returns.
#pragma once

#include "client/UI/Base/MsgListWidget/MessageObject.h"
#include "client/UI/Base/MsgListWidget/ui_MsgListWidget.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtWebKit/QWebElement>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

class QAction;
class MsgViewPage;

namespace KOVXU {

class MsgListWidget : public QWidget, public Ui::MsgListWidget
{
    Q_OBJECT
public:
    explicit MsgListWidget(QWidget* parent = nullptr);
    ~MsgListWidget() override;

    // Page.
    void loadPage();
    // Reloads the page and waits for it; the wait also ends when the load fails, and after
    // clearViewTimeoutMs at the latest.
    void clearView();
    void appendHtml(const QString& html);

    // Blocks. kind: 0 text or picture, 2 voice, 3 video, 4 chartlet, -1 information entry.
    // The block goes to the page with the others of the same turn of the event loop, at the latest
    // before the next call that reads or changes the page (flushInserts).
    void insertNewMsgHtml(const QString& html, const QString& title, bool self, int kind);
    // Puts the blocks that wait for the page in, in one insertion.
    void flushInserts();
    void appendMsgContent(bool self, const QString& time, const QString& content, const QString& name,
                          int kind, const QString& messageId, bool share);
    void appendMsgContentByUsedGroupChat(bool self, const QString& time, const QString& content,
                                         const QString& name, const int& kind, const QString& messageId,
                                         bool share);
    // One stored or received message under the sender name.
    void appendRecvTelMessage(const CMessage& message, const QString& name);
    // Stored messages in one insertion under shared titles: the sender is name when it is not
    // empty, else the message's sender id; in a group (group true) each member's display name.
    bool appendMessageList(const QList<CMessage>& messages, const QString& name, bool group);
    void appendNotify(const QString& body, const QString& time, const QString& messageId);
    void appendHistoryMessage(const QString& text, const QString& time, const QString& name, bool self,
                              const QString& historyMessageId, bool share);
    void appendNoticeHistory(const QString& text, const QString& time, const QString& name, int flag,
                             const QString& historyMessageId);
    void appendNoticeNormalHistory(const QString& text);
    void setMessageStatus(const QString& status, const QString& messageId);
    void removeMessage(const QString& messageId);
    void setFriendSysID(const QString& id) { friendSysId = id; }
    void setGroupID(const QString& id) { groupId = id; }
    // The first div below the body's first child whose id is id + suffix (exact).
    bool GetElementByMessageID(const QString& id, const QString& suffix, QWebElement& element);

    // Media.
    void buildMessageContent(const CMessage& message, QString& content, QString& time, int& kind,
                             QString& messageId, bool& share);
    void applyPendingMedia();
    void addDownloadItem(const QString& messageId, const QString& text, int percentage);
    void updatePictureElement(const QString& messageId, const QString& path, int width, int height, bool ok);
    void updateAudioElement(const QString& messageId, const QString& link, bool direct);
    void startAudioProgress(const QString& messageId);
    void stopAudioProgress();
    void appendReceivedFile(const QString& senderName, const QString& time, const QStringList& fileData);
    // The HTML of a message text for the view: escaped (blanks kept, line breaks shown), emotion
    // codes as pictures, web addresses as links, break points in long runs; a text longer than a
    // view lays out is cut, with a notice whose link copies the whole text (kept for it meanwhile).
    QString shownText(const QString& messageId, const QString& text);
    // The notice after a message text cut to `shown` characters, the whole `text` kept for its link.
    QString cutNotice(const QString& messageId, const QString& text, int shown);

    // Helpers of the blocks, also used by the owners.
    QString messageBlockHtml(bool self, const QString& content, const QString& messageId, bool share);
    QString notifyHtml(const QString& body, const QString& time, const QString& messageId);
    // Whether two display times of FormatChatTime are within a minute of each other (newer first).
    static bool isCloseInTime(const QString& newer, const QString& older);

    // Longest wait of clearView for the page (ms).
    static void SetClearViewTimeout(int ms);

    MsgViewPage* viewPage() const { return page; }
    QMenu* shareMenuForTest() const { return shareMenu; }
    QMenu* contextMenuForTest() const { return contextMenu; }
    int progressTimer() const { return progressTimerId; }
    const QMap<QString, int>& progress() const { return progressMap; }
    bool isCombining() const { return combineActive; }

signals:
    void signalClickedLinkUrl(QString scheme, QString data);
    void signalShareFriend(QString data);
    void signalShareWeibo(QString data);
    void signalDoubleMsgBody(QString id);
    void signalLoadFinished();

public slots:
    void onLoadFinished(bool ok);
    void onLoadProgress(int progress);
    void onWebFramecontentsSizeChanged(const QSize& size);
    void onLinkClickedUrl(const QUrl& url);
    void onWebViewCopy();
    void onShareMenuShow(const QString& scheme, const QString& data);
    void onEmitMenuSignal(QAction* action);
    void onStopCombine();
    void onPopMenu(QAction* action);
    void onSaveHtml(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWebElement rootElement() const;
    QList<QWebElement> allDivs() const;
    void removeOldestMessage();
    // A root block's opening and title, without its messages and its end.
    QString rootBlockHead(const QString& title, const QString& colour, int kind);
    // How many removeOldestMessage calls the page's blocks last.
    int removableOnPage();
    QString informationTitleHtml(const QString& title) const;
    QString shareLink(const QString& messageId, bool self, const char* align) const;
    void pictureSize(const QString& path, int& width, int& height) const;
    // The row of a voice message of `seconds` (the template, its anchor numbered by the view's counter).
    QString voiceRow(const QString& messageId, int seconds);
    QString pictureMarkup(const QString& messageId, const QString& path, int width, int height,
                          bool failed) const;
    void removeDownloadItem(const QString& messageId, bool keepIcon);
    void refreshProgress(const QString& messageId, int percentage);
    void updateProgressElements();
    void setAudioIcon(const QString& messageId, int state);
    void setPlayTimeText(const QString& messageId, int seconds);
    void resetProgressBar(const QString& messageId);
    void startProgressTimer();
    void showToolTip(const QString& text);
    QString fileIconFor(const QString& path);

    MsgViewPage* page = nullptr;
    bool imagePressed = false;
    MessageObject messageObject;
    QEventLoop eventLoop;
    QMenu* shareMenu = nullptr;
    QAction* shareFriendAction = nullptr;
    QAction* shareBroadcastAction = nullptr;
    int appendCount = 0;
    QString friendSysId;
    QString groupId;
    QMap<QString, int> progressMap;
    QMap<QString, int> sizeMap;
    QMap<QString, QString> pendingAudio;
    QMap<QString, QString> pendingPictures;
    int progressTimerId = -1;
    QString playingAudioId;
    float playedSeconds = 0;
    int totalSeconds = -1;
    bool combineSelf = false;
    bool combineActive = false;
    int messageCount = 0;
    int blockCount = 0;
    QTimer* combineTimer = nullptr;
    QTimer* collectTimer = nullptr;
    int removedSinceCollect = 0;
    QTimer* loadTimer = nullptr;
    // Inserts waiting for the page: messages that join the block the page shows last, new
    // blocks (with the messages that joined them), and the removals of the oldest ones they
    // make, in the order they came.
    struct PendingBlock
    {
        QString head;
        QStringList messages;
    };
    QString pendingJoinTarget;
    QStringList pendingJoins;
    QList<PendingBlock> pendingBlocks;
    int pendingRemovals = 0;
    QTimer* insertTimer = nullptr;
    QElapsedTimer sinceInsert;  // since the last insertion
    bool batchShown = false;
    // While a list of messages is put together as one piece of HTML: the pictures whose
    // placeholders it holds, so that a later copy of one fills the placeholder instead of adding
    // the picture a second time.
    bool buildingBatch = false;
    QSet<QString> batchPlaceholders;
    QString lastSenderName;
    QMenu* contextMenu = nullptr;
    QAction* copyAction = nullptr;
    QAction* selectAllAction = nullptr;
    bool waitingForLoad = false;
    // The index page once loadPage ran; until it has loaded, appended entries wait in pendingHtml.
    QUrl indexUrl;
    bool pageReady = false;
    QStringList pendingHtml;
    // Desktop icons of received files as data URLs, one per file type.
    QMap<QString, QString> fileIcons;
    // The whole texts of the messages the view shows cut, by message id.
    QMap<QString, QString> cutTexts;
};

}  // namespace KOVXU
