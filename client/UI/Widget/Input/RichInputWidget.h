// The input panel at the bottom of the chat area and of the short-message and share dialogs: a row
// of tool buttons (emotions, picture, file, voice message, video message, screen capture, message
// settings, history), the rich text edit, a character counter ("n/350", counting two GBK bytes as
// one character) and the send button with a drop-down that chooses the send key (Enter or
// Ctrl+Enter, the setting `ShortCutKeyForMsg`).
//
// On sending it checks the message (not only blanks, a picture of at most 1 MiB), gives it a local
// message id and hands (id, text, picture path) to its owner with signalToSendedContent. Buttons
// that need the chat window (voice, video, history) are reported with signalClickInputWidgetButton;
// chartlets chosen in the emotion picker are handed on at once. The panel builds no message records
// and talks to no server. GUI thread only.
#pragma once

#include "client/UI/Widget/Input/ui_RichInputWidget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QMenu;

namespace KOVXU {

class MsgFaceWidget;
class VoiceRecordWidget;

class RichInputWidget : public QWidget, public Ui::RichInputWidget
{
    Q_OBJECT
public:
    explicit RichInputWidget(QWidget* parent = nullptr);
    ~RichInputWidget() override;

    // With all, hides the picture, file, voice, video and capture buttons; always hides the mode
    // switch, the message settings and the history button.
    void hideFunctionButtons(bool all);
    // 1: the input stays in the editor after sending.
    void setKeepContentOnSend(int keep) { m_iKeepContent = keep; }
    int getKeepContentOnSend() const { return m_iKeepContent; }
    // While set, Enter and Ctrl+Enter do not send (the friend refuses messages).
    void setSendBlocked(bool blocked) { m_bSendBlocked = blocked; }
    QStringList getSendContent() const;
    void setMsgText(const QString& text);
    void setSendEnabled(bool enabled);
    void SetAudioEnable(bool enabled);
    void SetVedioEnable(bool enabled);
    void setToolButtonsEnabled(bool enabled);
    // The message picture (the overwrite question applies); clears an audio or video attachment.
    void insertPicture(const QString& path);
    // An audio (video) attachment, shown by its placeholder picture, which is not sent itself.
    void attachAudio(const QString& path);
    void attachVideo(const QString& path);
    void setShareInfo(const QString& text1, const QString& text2);
    // "0" + picture path, "1" + audio path, "2" + video path, "3" + the two share texts (the first
    // that is set), or an empty list.
    QStringList GetAttachment() const;

    MsgFaceWidget* faceWidget() const { return m_pFaceWidget; }
    QMenu* sendKeyMenu() const { return m_pSendKeyMenu; }
    QMenu* receiveMenu() const { return m_pReceiveMenu; }
    QAction* enterAction() const { return m_pEnterAction; }
    QAction* ctrlEnterAction() const { return m_pCtrlEnterAction; }
    QString audioPath() const { return m_strAudioPath; }
    // The recording indicator while the voice-record button is held, else null.
    VoiceRecordWidget* voiceRecordWidget() const;
    QString voiceRecordPath() const { return m_strVoiceRecordPath; }
    QString videoPath() const { return m_strVideoPath; }

signals:
    void signalChartletLocalShow(const QString& messageId, const QString& name, const QString& path);
    void audioOrVoiceButtonChanged(bool enabled);
    void signalToSendedContent(const QString& messageId, const QString& text, const QString& picturePath);
    void signalToSendedVoiceRecord(const QString& path, const QString& messageId);
    void signalSendEmojiFile(const QString& messageId, const QString& name, const QString& path);
    void signalClickInputWidgetButton(int id, bool checked);
    void signalTransfer(const QStringList& files);

public slots:
    void hideFaceWidget();
    void on_msgButtonGroup0_clicked(int id);
    void onInsertFace(const QString& path);
    void onInsertEmoji(const QString& messageId, const QString& name, const QString& path);
    void on_sendMsgToolButton_clicked();
    // Held voice-record button: pressed shows the recording indicator and starts an AMR recording
    // into the user's Temp folder (after checking for a microphone); released stops it, drops
    // the indicator and hands the file on with signalToSendedVoiceRecord.
    void onReleasedVoiceRecordPushButton();
    void onPressedVoiceRecordPushButton();
    // The voice button is enabled while an audio input device is there.
    void slot_toolButtonVoiceEnabled();
    void onSendMsgMethodMenu(QAction* action);
    void onsendBtnDropdownClicked();
    void onChangedTextNum(int count);
    void slot_TextChanged();
    void HideFace();
    void appendText(const QString& text);
    void slot_EmitTransferSignal(const QStringList& files);
    void slotClearInsertedPic();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onSelectedLocalPic();
    void captureScreen();
    void setSendHook(int shortCutKey);
    void trimToByteLimit(int bytes);
    // Gives the keyboard back to the editor after a choice in the emotion picker.
    void focusEditorFromPicker();

    MsgFaceWidget* m_pFaceWidget = nullptr;
    int m_iKeepContent = 0;
    QMenu* m_pSendKeyMenu = nullptr;
    QAction* m_pEnterAction = nullptr;
    QAction* m_pCtrlEnterAction = nullptr;
    QMenu* m_pReceiveMenu = nullptr;
    bool m_bClosing = false;
    QString m_strAudioPath;
    QString m_strVideoPath;
    QString m_strShareInfo1;
    QString m_strShareInfo2;
    bool m_bSendBlocked = false;
    QPointer<VoiceRecordWidget> m_pVoiceRecord;
    QString m_strVoiceRecordPath;
    bool m_inTextChange = false;
};

}  // namespace KOVXU
