// The chat area that the one-to-one and the group chat window embed: from top to bottom the
// warning bar, the HTML message view, the voice recorder and the rich input panel.
//
// It turns what its window hands it into message blocks of the view (the user's own messages at
// the moment they are sent; received one-to-one messages as CMessage records, received group
// messages as lists of 15 texts), numbers the voice anchors ("audio_" + the dynamic property
// "aTagCounter", which only grows between two resetView calls), re-emits the panel's send
// requests, the recorder's recordings and the view's link clicks as its own signals (the window
// sends and opens; the area sends nothing), and shows the warning bar.
//
// Text that comes from other people (bodies, location labels) is always HTML-escaped before it
// reaches the view; a received chartlet is shown only when its id names a picture of the chartlet
// table, so a peer can neither put markup into the page nor name a file outside the chartlets.
//
// The mode is set once by the window: 0 one-to-one, 1 group; while it is -1 own messages get no
// block. GUI thread only.
#pragma once

#include "client/UI/Chat/ui_MsgChatWidget.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

namespace KOVXU {

class MsgChatWidget : public QWidget, public Ui::MsgChatWidget
{
    Q_OBJECT
public:
    explicit MsgChatWidget(QWidget* parent = nullptr);
    ~MsgChatWidget() override;

    void setChatMode(int mode) { m_iChatMode = mode; }
    int chatMode() const { return m_iChatMode; }
    void setMyNickName(const QString& name) { m_strMyNickName = name; }
    void setTargetId(const QString& id) { m_strTargetId = id; }
    QString targetId() const { return m_strTargetId; }
    void setViewAccount(const QString& account);
    void setViewGroupId(const QString& groupId);
    // Reloads the view's page; "aTagCounter" starts again at 0.
    void resetView();

    // A received one-to-one message under the sender's display name.
    void appendRecvMessage(const CMessage& message, const QString& senderName);
    // A received group message: exactly 15 texts (other sizes are dropped).
    void appendGroupMessage(const QStringList& fields);
    // A local notice line (information icon, no sender); `unused` is not read.
    void appendReceivedMsg(const QString& text, const QString& unused, bool ownSide,
                           const QString& messageId);
    // An own video message whose block the window built.
    void appendSentVideo(const QString& html, const QString& messageId);
    void appendFileNotice(const QString& key, const QString& time, const QStringList& notice);
    bool appendMessageList(const QList<CMessage>& messages, const QString& senderName, bool group);
    // The status place of a shown message ("重发！" makes it a resend link).
    void setMessageStatusText(const QString& text, const QString& messageId);

    // Warning bar.
    // `picture`: the file beside the text (the warning triangle unless another is given).
    void showWarningTip(const QString& text, bool show,
                        const QString& picture = QStringLiteral("../Resources/Skins_1/Icon/XWarning1.png"));
    void showWarning(const QString& text, bool show);
    QString elideNotice(const QString& text) const;
    void setWarningVisible(bool show);
    bool warningVisible() const { return !functionWidget->isHidden(); }
    QString warningText() const { return labelWaring->text(); }

    // Forwarders to the panel and the recorder.
    void SetAudioEnable(bool enabled);
    void SetVedioEnable(bool enabled);
    void setToolButtonsEnabled(bool enabled);
    void setSendBlocked(bool blocked);
    void setSendEnabled(bool enabled);
    void hideFaceWidget();
    void clickHistoryButton();
    void cancelAudioRecord();

    // The area's current voice anchor number.
    int anchorCounter() const;

signals:
    void signalToSendedText(QString messageId, QString text, QString picture);
    void signalToSendedVoiceRecordFile_2(QString file, QString messageId);
    void signalClickButtonAtInputWidget(int button, bool checked);
    void signalAudioVedioSetVoIP(bool enabled);
    void signalClickedLinkUrl_toPalyVideo(QString scheme, QString data);
    void signalClickedLinkUrl_toPalyAudio(QString scheme, QString data);
    void signalClickedLinkUrl_toOpenFile(QString scheme, QString data);
    void signalClickedLinkUrl_toOpenFloder(QString scheme, QString data);
    void signalClickedLinkUrl_toDeleteAMsgHistory(QString scheme, QString data);
    void signalClickedLinkUrl_toOpenImage(QString scheme, QString data);
    void signalClickedLinkUrl_toReSend(QString scheme, QString data);
    void signalShareFriendChatWidget(QString data);
    void signalShareBroadcast(QString data);
    void signalSendEmoji(QString messageId, QString name, QString path);
    void signalMsgChatTransfer(QStringList files);
    void signalLoadFinished();
    void signalLookGroupDetails(QString groupId, int page);

public slots:
    void slotGetMessageBody(const QString& messageId);
    void onSendVoiceRecordFile(const QString& file, const QString& messageId);
    void onClickedSendPushButton(const QString& messageId, const QString& text, const QString& picture);
    void slotClickInputWidgetRecordAudioButton(int button, bool checked);
    void slot_toolButtonHideWaring_clicked();
    void slotSendEmojiFile(const QString& messageId, const QString& name, const QString& path);
    void onAppendChartletMsg(const QString& messageId, const QString& name, const QString& path);
    void slotMsgChatEmitTransfer(const QStringList& files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onViewLink(const QString& scheme, const QString& data);
    // Own messages: the block goes in with the mode's operation; no block while the mode is unset.
    void appendOwn(const QString& time, const QString& html, int kind, const QString& messageId, bool share);
    QString ownName() const;
    int halfWidth() const;
    // A picture's display size against half the view's width.
    void displaySize(const QString& path, int& width, int& height) const;

    int m_iChatMode = -1;
    QString m_strMyNickName;
    QString m_strTargetId;
};

// Helpers of the chat area's blocks, shared with its tests.
namespace chatarea {

// Escapes <, >, & and the double quote, then every blank becomes "&nbsp;" and every line feed
// "<br/>".
QString BodyConversion(const QString& text);
// The chartlet picture of a received chartlet id (a path relative to "../Resources/Chartlet/"),
// or the broken sticker when the id names no picture of the chartlet table (msgview::ChartletMarkup).
QString ChartletPicture(const QString& ttid);
// The display size of a picture w x h against half width: wider pictures are scaled down to it,
// a picture that does not load (w or h 0) is a square of half width.
void ScaleToHalfWidth(int w, int h, int half, int& width, int& height);

}  // namespace chatarea

}  // namespace KOVXU
