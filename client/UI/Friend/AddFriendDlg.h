// The add-friend dialog, one per other user: the answer to one of the user's own friend requests,
// the answer to the user's request as the other side gave it, or another user's request with the
// choices accept, refuse and ignore. It deletes itself when closed.
#pragma once

#include "client/api/PresenceApi.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/services/CAB/CABRecords.h"

#include "client/UI/Base/BDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace KOVXU {

class AddFriendDlg : public BDialog
{
    Q_OBJECT

public:
    explicit AddFriendDlg(QWidget* parent = nullptr);
    // A dialog that asked for a verification text frees the friend manager's pending request.
    ~AddFriendDlg() override;

    // The answer to one of the user's friend requests; a target that wants a verification text
    // gets a text box (filled with what the find dialog was given for him) and a send button.
    void setData(const AddingFriendInfo& info, E_ADD_RESPONES_TYPE type);
    // The other side's answer to the user's own request.
    void setData(const AddConfirmResult& result);
    // Another user's request: accept, refuse or ignore.
    void setData(const PSAddFriendRequest& request);

    QString userID() const { return m_strUserID; }

signals:
    void openChatDlg(const QString& userID);
    void sig_openFriendProInfo(const QString& userID, const QString& headPath);

private slots:
    void onSendVerify();
    void onAccept();
    void onRefuse();
    void onConfirmRsp(const QString& userID, bool ok, const QString& text);

private:
    friend class AddFriendDlgTestAccess;
    void showPerson(const QString& userID, const QString& name, const QString& headPath);
    void showButtons(bool request, bool friendNow);
    void answer(bool agree);

    QString m_strUserID;
    QString m_strHeadPath;
    bool m_bVerifying = false;  // shows the verification text box of the user's own request
    QLabel* m_pHead = nullptr;
    QLabel* m_pName = nullptr;
    QLabel* m_pText = nullptr;
    QLabel* m_pStatus = nullptr;
    QLineEdit* m_pVerifyText = nullptr;
    QPushButton* m_pSendVerify = nullptr;
    QPushButton* m_pAccept = nullptr;
    QPushButton* m_pRefuse = nullptr;
    QPushButton* m_pIgnore = nullptr;
    QPushButton* m_pChat = nullptr;
    QPushButton* m_pProfile = nullptr;
    QPushButton* m_pClose = nullptr;
};

}  // namespace KOVXU
