// One feed (a broadcast) in the feed list: the publisher's head picture and name, the time of the
// feed relative to now, the text with its picture, voice clip or video clip, and for a repost the
// reposted feed (the origin) below it; the share, forward and comment buttons with the forward and
// comment counters. For the user's own feeds a delete button stands in for the time while the
// pointer is over the item; hovering the head picture shows the person card.
//
// The item also turns the feed into HTML for its two browsers (FeedHtml), dispatches the links
// clicked in them and in its detail view, fetches missing media and plays voice and video clips.
// Only one voice clip plays at a time across all items and detail views: the item or view that
// started it is kept in a class-wide registry of guarded pointers, so destroying either leaves
// nothing dangling.
//
// m_strDeletingFeedId: empty; the feed id once the user confirmed a deletion; cleared when the
// user refuses, when the list page gets the answer, or by a further click while it is set.
// m_bOpenAfterDownload: set by a click that started a download, cleared by the next click or by
// the successful download, which then opens or plays the file.
//
// Every item receives every emission of the feed and media managers and keeps only those for its
// own feed. GUI thread only.
#pragma once

#include "client/UI/Feed/ViewBrodcast.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/api/MediaManager.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedCmnt.h"
#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

class QToolButton;
class TextLabel;

namespace Ui {
class BroadcastItem;
}

class BroadcastItem : public QWidget
{
    Q_OBJECT
public:
    explicit BroadcastItem(QWidget* parent = nullptr);
    ~BroadcastItem() override;

    void setFeed(const CFeed& feed);
    CFeed getFeed() const { return m_feed; }
    bool updateUI();
    void updateTime();
    void addCommentCount();
    void setDeleteEnabled(bool enabled);
    // Whether the delete button takes clicks (the button itself exists on the user's own feeds only).
    bool deleteEnabled() const { return m_bDeleteEnabled; }
    void setButtonsEnabled(bool enabled);

    // The content and origin HTML of the feed shown.
    void buildFeedHtml(QString& content, QString& origin) const;

    KOVXU::ViewBrodcast* viewDlg() const { return m_pViewDlg; }
    KOVXU::ChoiceGroupMembers* shareDlg() const { return m_pShareDlg; }
    QWidget* strangerDlg(const QString& userId) const { return m_mapStrangerDlg.value(userId); }
    int strangerDlgCount() const { return m_mapStrangerDlg.size(); }

    // The item whose voice clip was started last (null when none, or when that window is gone).
    static BroadcastItem* playingItem() { return s_pPlayingItem; }
    // The list page forgets an item it deletes.
    static void clearPlayingItem() { s_pPlayingItem = nullptr; }

    // The feed whose deletion the user confirmed and which is unanswered yet.
    QString m_strDeletingFeedId;

signals:
    // The profile of a friend: the friend's system id and user id.
    void sig_openFriendProInfo(QString systemId, QString userId);
    void sig_lookMyProInfo();

public slots:
    void sl_Delete();
    void sl_Forward();
    void sl_Comment();
    void sl_Shared();
    void sl_LookUpFriend();
    void sl_brodcastContentEdit_anchorClicked(const QUrl& url);
    void sl_brodcastFrom_anchorClicked(const QUrl& url);
    void sl_UserDisplayName(const QString& userId, const QString& name);
    void openFileInFeed(QString url);
    void sl_feedDownloadEvent(const DownloadFileResult& result, const QString& feedId, const qint32& type,
                              const QString& file);
    void slot_FeedFwdCount(const QString& feedId, int count);
    void slot_FeedCmntCount(const QString& feedId, int count);
    void slot_GetFeedCommentResponse(int result, const QString& feedId, const CFeedCmntList& list);
    void onRemoveSendDlg(QObject* object);
    void onFSendSelectDlgDestoryed(QObject* object);
    void sl_lookNoFriendPro(QString userId);
    void onRemoveStrangerDetailsDlgMap(QObject* object);
    void slotMediaEvent(E_MediaEventType event, MultiMediaFileType type, const QString& file);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void initConnections();
    void initContentBrowser(TextLabel* browser);
    // The delete button, made on first need with the enabled state last set.
    QToolButton* deleteButton();
    // The origin browser, made with its link handling on first need.
    TextLabel* fromBrowser();
    // TextLabel::setText, with the fit to the width left for the first layout before the first show.
    void setBrowserText(TextLabel* browser, const QString& html);
    bool isOwnFeed() const;
    // Opens (or raises) the detail view in the given mode.
    void openViewDlg(bool comment);
    void openShareDialog();
    void showShareTip(const QString& text);
    // The browser of this item that holds the voice clip (the origin browser first).
    TextLabel* clipBrowser() const;
    // Resets the clip icon of a registered item or view.
    static void resetItemIcon(BroadcastItem* item);
    static void resetViewIcon(KOVXU::ViewBrodcast* view);
    void playAudioFile(const QString& file);
    void playAudioInViewDlg(const QString& file);
    void playVideoFile(const QString& file, const QStringList& names);
    void openImageFile(const QString& file);

    Ui::BroadcastItem* ui;
    QPointer<KOVXU::ViewBrodcast> m_pViewDlg;
    QPointer<KOVXU::ChoiceGroupMembers> m_pShareDlg;
    CFeed m_feed;
    bool m_bOpenAfterDownload = false;
    QString m_strFacePath;
    QString m_strShowName;
    QString m_strSignature;
    QMap<QString, QWidget*> m_mapStrangerDlg;
    // Set by the first show; until then the browsers' HTML is kept for their fit at that show.
    bool m_bShown = false;
    bool m_bDeleteEnabled = true;
    QString m_strUnfittedContent;
    QString m_strUnfittedOrigin;

    static QPointer<BroadcastItem> s_pPlayingItem;
    static QPointer<KOVXU::ViewBrodcast> s_pPlayingViewDlg;
};
