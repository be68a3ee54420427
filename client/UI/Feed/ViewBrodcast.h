// The detail window of one broadcast: the broadcast page (publisher, avatar, time, text and, for a
// repost, the reposted broadcast) and the comment page, with one editor below both in which the
// user writes a repost or a comment (emotions, @friend mentions, a 350-unit counter, a choice of
// send key). It sends through the feed manager and closes itself after a send.
//
// States: on first show the broadcast page and repost mode are active; selectMode switches mode
// and page. Each mode keeps its own unsent text while the window lives (the other mode's editor
// HTML is saved on every switch). The comment list is requested once, at the first switch to the
// comment page (requested), and shown when a good answer for this broadcast arrives (loaded); a
// later good answer replaces it. The window is deleted when it closes.
//
// GUI thread only; the feed manager's signals arrive there.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Feed/FeedText.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedCmnt.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QUrl>

class CatLogListWidget;
class QAction;
class QButtonGroup;
class QMenu;
class QTimer;

namespace Ui {
class ViewBrodcast;
}

namespace KOVXU {

class MsgFaceWidget;

class ViewBrodcast : public BDialog, public NetObserver
{
    Q_OBJECT
public:
    static constexpr int kMaxUnits = FeedText::kMaxUnits;

    explicit ViewBrodcast(QWidget* parent = nullptr);
    ~ViewBrodcast() override;

    // Stores the feed and shows it with the item's content and origin HTML.
    void setFeedData(const CFeed& feed, const QString& contentHtml, const QString& fromHtml);
    // For a repost of a repost: the quoted chain below an empty first line.
    void initRepostText();
    // true: comment mode on the comment page; false: repost mode on the broadcast page.
    void selectMode(bool comment);
    QString getContentHtml() const;
    QString getFromHtml() const;
    void setContentHtml(const QString& html);
    void setFromHtml(const QString& html);

    void NetStatusChange(int status) override;

    CatLogListWidget* commentList() const { return m_pCommentList; }
    QTimer* timeTimer() const { return m_pTimeTimer; }
    bool commentMode() const { return m_bCommentMode; }
    QMenu* sendWayMenu() const { return m_pSendWayMenu; }
    MsgFaceWidget* faceWidget() const { return m_pFaceWidget; }
    const CFeed& feed() const { return m_feed; }

signals:
    void sig_openFileInFeed(QString url);

public slots:
    void buttonGroupClicked(int id);
    void buttonGroup1Clicked(int id);
    void on_toolButtonExpression_clicked();
    void on_toolButtonToFriend_clicked();
    void onInsertFace(QString path);
    void on_toolButtonSend_clicked();
    void on_toolButtonWay_clicked();
    void sl_sendWayMenuTriggered(QAction* action);
    void on_textBrowserContent_anchorClicked(const QUrl& url);
    void on_textBrowserFrom_anchorClicked(const QUrl& url);
    void on_textEdit_textChanged();
    void hideFaceWidget();
    void slot_SendFeedCommentResponse(int result, const CFeedCmnt& comment);
    void slot_GetFeedCommentResponse(int result, const QString& feedId, const CFeedCmntList& list);
    // Rewrites the relative times of the broadcast and of every comment row (every 30 s, as the
    // list page does, shown or not).
    void refreshTimes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void initLayout();
    void RefreshButtonStatus();
    int sendKeySetting() const;
    void markSendWay(bool ctrlEnter);
    void pasteClipboard();
    // A comment line of this view, its links forwarded as the view's own.
    QWidget* makeCommentItem(const CFeedCmnt& comment);

    Ui::ViewBrodcast* ui;
    int m_iCharCount = 0;
    bool m_bCounting = false;
    MsgFaceWidget* m_pFaceWidget = nullptr;
    QMenu* m_pSendWayMenu = nullptr;
    QAction* m_pCtrlEnterAction = nullptr;
    QAction* m_pEnterAction = nullptr;
    CatLogListWidget* m_pCommentList = nullptr;
    QTimer* m_pTimeTimer = nullptr;
    QButtonGroup* m_pPageGroup = nullptr;
    QButtonGroup* m_pModeGroup = nullptr;
    CFeed m_feed;
    bool m_bCommentsRequested = false;
    bool m_bCommentsLoaded = false;
    bool m_bCommentMode = false;
    QString m_strRepostText;
    QString m_strCommentText;
    QString m_strRepostPrefill;
};

}  // namespace KOVXU
