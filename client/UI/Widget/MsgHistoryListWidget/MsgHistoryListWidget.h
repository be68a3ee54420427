// The history panel of the chat windows: pages through the stored conversation with one friend
// (kind 0) or one group (kind 1), 25 entries a page, page 1 the newest. The conversation is read
// once per showHistory and kept in memory (oldest first); paging and single deletions work on
// that copy. The panel deletes one entry or the whole conversation after a question, opens
// pictures with the desktop's handler, and hands audio, video, share and delete links to its
// owner through signals.
//
// The dynamic property "aTagCounter" counts the voice entries of the page being rendered; their
// anchors are numbered from 0 on every page.
//
// GUI thread only. Rendering clears the view, which waits for the page in a local event loop.
#pragma once

#include "client/UI/Widget/MsgHistoryListWidget/ui_MsgHistoryListWidget.h"
#include "client/db/DBMessage.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QWebFrame;

namespace KOVXU {

class MsgListWidget;

class MsgHistoryListWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    explicit MsgHistoryListWidget(QWidget* parent = nullptr);
    ~MsgHistoryListWidget() override;

    // Reads the conversation (kind 0 friend, 1 group; any other kind shows nothing) and shows
    // its last page scrolled to the bottom.
    void showHistory(const QString& id, int kind);
    // scroll -1: to the bottom; page -1: the last page; reload: read the store again first.
    void loadPersonHistory(int scroll, int page, bool reload);
    void loadGroupHistory(int scroll, int page, bool reload);
    void resetView();
    QWebFrame* webFrame() const;
    MsgListWidget* msgListWidget() const;
    void setFriendSysID(const QString& id);
    void setGroupID(const QString& id);
    void setPlayingAudioTag(const QString& tag) { playingAudioTag = tag; }
    QString playingAudio() const { return playingAudioTag; }

    // Delete one entry after the question; the owner calls them for a delete link's data.
    void clearSignleMsgByMsgID(const QString& msgId);
    void clearFGeoupMsgByMsgID(const QString& msgId);

    int currentPageNumber() const { return static_cast<int>(currentPage); }
    int pageCountNumber() const { return static_cast<int>(pageCount); }
    int recordCountNumber() const { return static_cast<int>(recordCount); }
    Ui::MsgHistoryListWidget* form() const { return ui; }

public slots:
    void onClickedPushButtonClear();
    void onClickedButtonGroup_0(int id);
    void onClickedButtonGroup_1(int id);
    void onOpenLocalImage(QString scheme, QString data);
    void onClickedMutiMediaFile(QString scheme, QString data);

signals:
    void signalClickedLinkUrl_toDelete_aMsgHistory(QString scheme, QString data);
    void signalClickedVidoFileFromMsgHistory(QString scheme, QString data);
    void signalClickedAudioFileFromMsgHistory(QString scheme, QString data);
    void signalShareHistoryFriendChatWidget(QString data);
    void signalShareHistoryBroadcast(QString data);
    void signalHistoryDeleted(QString msgId);
    void signalHistoryClear();
    void signalGrupHistoryClear();
    void signalDoubleMsgBody(QString id);

private:
    void loadHistory(int scroll, int page, bool reload);
    void showCurrentPage();
    void showFirstPage();
    void showPreviousPage();
    void showNextPage();
    void showLastPage();
    void updatePageLabel();
    // The entry's markup (empty: no entry); share is cleared for chartlets.
    QString recordHtml(const QString& msgId, const QString& peer, int msgType, const QString& content,
                       const QList<MediaIndexRow>& media, bool group, bool& share);
    QString recordName(const MessageRecordRow& row, const QString& own) const;
    QString recordName(const GroupMsgRecord& row, const QString& own) const;
    // Asks before deleting a record whose first media item is m (none when hasMedia is false);
    // fileQuestion: the playing/file question applies to the item.
    bool confirmDelete(bool fileQuestion, const QString& file);

    Ui::MsgHistoryListWidget* ui;
    QString peerId;
    int historyKind = -1;
    QList<MessageRecordRow> personRecords;
    QList<GroupMsgRecord> groupRecords;
    unsigned int recordCount = 0;
    unsigned int pageCount = 1;
    unsigned int currentPage = 1;
    QString playingAudioTag;
};

}  // namespace KOVXU
