// The find dialog, one for the program: page 0 finds people by account, mobile number or name and
// asks the chosen one to be a friend with a verification text ("加为好友"), or offers an
// invitation to register when a mobile search finds nobody; page 1 finds groups by name or id and
// joins an open group at once, or opens the group UI's details and join windows for the others.
#pragma once

#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Group/GroupAdapter.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>

#include <functional>
#include "client/UI/Base/BDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace KOVXU {

class FindFriendDlg : public BDialog
{
    Q_OBJECT

public:
    // The single dialog, made on first use; it deletes itself when closed and the next call makes
    // a new one.
    static FindFriendDlg* GetInstance();
    ~FindFriendDlg() override;
    // Connections that every dialog needs toward the program's other windows: `connect` is run
    // on the dialog open now, if any, and on each dialog made later.
    static void ConnectEveryInstance(const std::function<void(FindFriendDlg*)>& connect);

    // 0 the person page, 1 the group page; clears the page's keyword and result and focuses it.
    void setSearchType(int page);
    int searchType() const;

    // The verification text last given with "加为好友" for a user (empty when none), kept for the
    // add-friend dialog that asks for it when the user wants one.
    static QString verifyTextFor(const QString& userID);

    // Person search modes of the mode box.
    enum PersonMode { kByAccount = 0, kByMobile = 1, kByName = 2 };

signals:
    // The profile of a found person (user id, head picture path).
    void sig_openFriendProInfo(const QString& userID, const QString& headPath);
    // The user asked to invite a number the search did not find.
    void sig_toInviteRegister(const QString& number);
    // The own-group view of a found group the user is in.
    void sig_openGroupDetailInfo(const QString& groupId);

public slots:
    // A details window's request to join (group id, owner id).
    void onEnterGroupAfterLookDetails(const QStringList& ids);
    // A changed group record: the details window of that group shows its new logo.
    void onRefreshLogo(const CGroupDetail& group);

private slots:
    void onSearchPerson();
    void onSearchUsersResult(const CFriendMap& users, int kind);
    void onSearchUsersByMobile(const QString& mobile);
    void onAddFriend();
    void onAddFriendRsp(const QString& userID, bool ok, const QString& text);
    void onLookPerson();
    void onInvite();
    void onSearchGroup();
    void onSearchGroupResult(const QString& error, const SearchListVec& results);
    void onLookGroup();
    void onJoinGroup();

private:
    explicit FindFriendDlg(QWidget* parent = nullptr);
    friend class FindFriendDlgTestAccess;

    QWidget* buildPersonPage();
    QWidget* buildGroupPage();
    QString selectedUser() const;
    QString selectedGroup() const;
    void showStatus(QLabel* label, const QString& text);

    QStackedWidget* m_pPages = nullptr;
    // Person page.
    QComboBox* m_pMode = nullptr;
    QLineEdit* m_pKeyword = nullptr;
    QListWidget* m_pUsers = nullptr;
    QLineEdit* m_pVerifyText = nullptr;
    QPushButton* m_pAddButton = nullptr;
    QPushButton* m_pInviteButton = nullptr;
    QLabel* m_pPersonStatus = nullptr;
    CFriendMap m_users;
    QString m_strNotFoundMobile;
    // Group page.
    QLineEdit* m_pGroupKeyword = nullptr;
    QListWidget* m_pGroups = nullptr;
    QLabel* m_pGroupStatus = nullptr;
    QMap<QString, GroupSearchItem> m_groups;  // the cached search results by group id
    QMap<QString, QPointer<QWidget>> m_mapDetailsDlg;
    QMap<QString, QPointer<QWidget>> m_mapJoinDlg;
};

}  // namespace KOVXU
