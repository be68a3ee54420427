// The window that sends one message to many recipients, in one of three uses: short messages to
// many (setSMSMode: numbers may be typed when the user's number lies in a real-name section, at
// most 50 recipients a send, charged ones counted in the tip line), an instant message (text,
// picture, voice or video clip) to many friends, or sharing an item with friends (setShareContent,
// then onClickedSendMsg without showing the window). Every send goes to the message manager.
//
// The window is modeless and deletes itself when it closes: after a send from the input panel
// and after an offline refusal. It stays open after a voice or video send, after every other
// refusal and when the message manager refuses a short message. GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Dialog/FSendDlg/ui_FSendDlg.h"
#include "client/api/MediaManager.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/CMultiMediaInfo.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace KOVXU {

class KovWarningDlg : public BDialog, public Ui::KovWarning
{
    Q_OBJECT
public:
    explicit KovWarningDlg(QWidget* parent = nullptr);
    // Lists the entries, one a line.
    void setAccounts(const QStringList& accounts);

signals:
    void signalOkButton();

public slots:
    void onOKButton();
    void onCancelButton();
};

class FSendDlg : public BDialog, public NetObserver
{
    Q_OBJECT
public:
    static constexpr int kMaxReceivers = 50;

    explicit FSendDlg(QWidget* parent = nullptr);
    ~FSendDlg() override;

    void setSMSMode();
    void updateRNSectionFlag();
    bool addReceiver(const QString& name, const QString& id);
    void setReceivers(const QList<CFriendSummary>& friends);
    void setShareContent(const QString& text, const CMultiMediaInfo& info);
    QString getInputText() const;
    int isSMSMode() const { return m_bSMSMode; }
    QStringList getReceiverList();

    void RefreshButtonStatus();
    void NetStatusChange(int status) override;

    Ui::FSendDlg* form() const { return ui; }
    int receiverCount() const { return m_iReceiverCount; }

public slots:
    void sl_addFriend();
    void changeTipContents(int charged, int count);
    void slotClickInputWidgetRecordButton(int button, bool checked);
    void onSendAudioRecordFile(QString file, QString msgId);
    void slotMediaEvent(E_MediaEventType event, MultiMediaFileType type, QString file);
    void slotMediaRecordFinished(QString file, MultiMediaFileType type, int length);
    void onClickedSendMsg(QString msgId, QString text, QString picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeAddButton();
    void connectMediaSignals();
    void setRecordButtonsEnabled(bool enabled);
    // Copies a shared clip into the user's folder as msgId + suffix; false (logged) when it fails.
    bool copySharedClip(const QString& file, int folderKind, const QString& name, const char* failure);

    Ui::FSendDlg* ui;
    CMultiMediaInfo m_shareInfo;
    QString m_strRecordFile;
    int m_iRecordSeconds = 0;
    int m_bSMSMode = 0;
    int m_iReceiverCount = 0;
};

}  // namespace KOVXU
