// The profile window of a user: type 0 a friend (with the remark name, phones and e-mail the user
// keeps for him, editable and sent to the address book), type 1 somebody who is not a friend (with
// the button "加为好友" and no remark fields). It asks the friend manager for the user's profile
// and shows it when it comes; it deletes itself when closed.
#pragma once

#include "client/services/CAB/CABResults.h"

#include "client/UI/Base/BDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace KOVXU {

class FriendProfileDlg : public BDialog
{
    Q_OBJECT

public:
    explicit FriendProfileDlg(QWidget* parent = nullptr);

    // 0 a friend's profile, 1 a user who is not a friend.
    void setProfileType(int type);
    int profileType() const { return m_iType; }
    // Stores the user and picks the type by whether he is a friend.
    void setUserID(const QString& userID);
    QString userID() const { return m_strUserID; }
    // Fills the title, head picture and fields from what is known of the user; text is the
    // caller's note shown under the name (may be empty).
    void setProfileInfo(const QString& text, const QString& userID);
    // Requests the friend's (or any user's) information and shows it when it arrives.
    void loadFriendInfo(const QString& userID);
    // The same for a user who is not a friend, with that head picture.
    void loadUserInfo(const QString& userID, const QString& headPath);

private slots:
    void onUserInfo(const QString& userID, bool ok, const Msg_CAB2APP_GetFriendDetails& profile);
    void onFriendDetail(const QString& sysID, const QString& userID);
    void onSaveMemo();
    void onAddFriend();

private:
    friend class FriendProfileDlgTestAccess;
    void request(const QString& userID);
    void showName(const QString& name);

    int m_iType = 0;
    QString m_strUserID;
    QString m_strHeadPath;
    QLabel* m_pHead = nullptr;
    QLabel* m_pName = nullptr;
    QLabel* m_pAccount = nullptr;
    QLabel* m_pSignature = nullptr;
    QLabel* m_pNote = nullptr;
    QLabel* m_pDetails = nullptr;
    QLabel* m_pStatus = nullptr;
    QWidget* m_pMemoBox = nullptr;
    QLineEdit* m_pMemoName = nullptr;
    QLineEdit* m_pMemoPhones = nullptr;
    QLineEdit* m_pMemoEmails = nullptr;
    QPushButton* m_pSaveMemo = nullptr;
    QLineEdit* m_pVerifyText = nullptr;
    QPushButton* m_pAddFriend = nullptr;
};

}  // namespace KOVXU
