// The window in which the user exchanges short messages with his own mobile phone: what he types
// goes out as a short message to his own user ID; the messages that come back (sender and
// receiver both the user) are appended by the main window. Messages that waited for the window
// are shown once its page has loaded, under his mobile number (his account when he has none).
//
// A short message carries text only: a picture alone is refused like an empty message, and a
// picture beside text is not shown as sent. What the message manager refuses is shown with a
// failure line under it. The window deletes itself when it closes; a send while offline closes
// it. GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Dialog/FSendIToIDlg/ui_FSendIToIDlg.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QHash>
#include <QtCore/QList>

namespace KOVXU {

class FSendIToIDlg : public BDialog
{
    Q_OBJECT
public:
    explicit FSendIToIDlg(QWidget* parent = nullptr);
    ~FSendIToIDlg() override;

    void setSMSMode();
    void setTargetAccount(const QString& account) { targetAccount = account; }
    void setPendingMessages(const QList<CMessage>& messages) { pending = messages; }
    void appendRecvTelMessage(const CMessage& message, const QString& senderName);
    Ui::FSendIToIDlg* form() const { return ui; }
    bool isLoaded() const { return loaded; }

public slots:
    void onClickedSendMsg(QString localMsgId, QString text, QString picturePath);
    void onClickedSendPushButton(QString localMsgId, QString text, QString picturePath);
    void onRecvAndShowTelMsg();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::FSendIToIDlg* ui;
    bool loaded = false;
    QString targetAccount;
    QList<CMessage> pending;
    // The manager's result of each send this window made, by local message id.
    QHash<QString, int> sendResults;
};

}  // namespace KOVXU
