// The group details window: one group in five pages (information, members, the own card in the
// group, settings, notices) chosen down the left side, in three views: a group of the user's own
// (the owner and administrators edit it, every member sets the own card and message policy), a
// group found by a search (OK asks to join) and an enterprise tree group. The owner changes the
// logo with the picture chooser, publishes notices (a fixed group's becomes its bulletin, the
// others go to the portal) and manages members (add, remove, hand over). Requests go to the group
// logic; refusals (offline, not the owner) are said and keep the window open. Texts from the
// server are shown escaped, and logo and portrait names from the server must be plain file names.
// The window deletes itself when closed. GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Group/ui_FGroupDetailsDlg.h"
#include "client/logic/Group/GroupAdapter.h"
#include "client/logic/Login/LoginManager.h"
#include "client/services/Portal/TreeGroupRecords.h"

#include <QtCore/QStringList>

class QTreeWidgetItem;

namespace KOVXU {

class FGroupDetailsDlg : public BDialog
{
    Q_OBJECT
public:
    static constexpr int kBriefBytes = 100;

    explicit FGroupDetailsDlg(QWidget* parent = nullptr);
    ~FGroupDetailsDlg() override;

    void setFGroupID(const QString& groupId);
    void initGroupType(const QString& groupId);
    void initMessagePolicy(const QString& groupId);
    void setApplyMode(int mode);
    void setEditable(bool editable);
    void showSearchedGroup(GroupSearchItem item);
    void setTreeGroupID(const QString& groupId);
    void showGroupDetail(const CGroupDetail& detail);
    void selectPage(int index);
    void clickEditButton();
    void setPageButtonsVisible(int mode);
    void setGroupCard(const QString& nick);
    void setGroupLogo(const CGroupDetail& detail);
    void setTreeGroupLogo(const QString& logoPath, const QString& groupId);
    void loadGroupNotices(const QString& groupId);
    void refreshNoticePage();
    void fillMemberList(const QString& groupId);
    QTreeWidgetItem* findMemberItem(const QString& userId) const;

    Ui::FGroupDetailsDlg* form() const { return m_ui; }
    QString groupId() const { return m_groupId; }
    int applyMode() const { return m_applyMode; }
    int viewKind() const { return m_viewKind; }
    bool isEditable() const { return m_editable; }
    bool isChanged() const { return m_changed; }
    QString newLogoPath() const { return m_newLogoPath; }
    // The file shown as the logo (the last picture the logo rules chose).
    QString shownLogoFile() const { return m_shownLogo; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalAskEnterGroup(QStringList ids);
    void signalAskEnterTreeGroup(QString groupId);
    void signalInviteFriendEnterFGrpFromFGrpDetailsDlg(QString groupId);
    void updateGroupListLogo(CGroupDetail group);
    void signalInviteFriendTreeGroup(QString groupId);
    void signal_onChangeFGroupPolicy(QString groupId, GROUP_MESSAGE_POLICY policy);

public slots:
    void onSwitchPageButtonGroupClicked(int id);
    void onDialogBottomButtonGroupClicked(int id);
    void onChangeFGroupHeadPicture();
    void onStackedWidgetPageChange(int index);
    void onRadioButtonGroupCredClicked(int id);
    void onRadioButtonGroupMsgPolicyClicked(int id);
    void onSendNoticedClicked();
    void onGetChangedHeadPicture(const QString& path, const QString& pictureId);
    void onFGrpBriefPlainTextEditChange();
    void onClickedbottonFunctionButtonGroup(int id);
    void onSucceedGetFGroupDetails(const QString& error, const CGroupDetail& detail);
    void onSucceedAdmKickMember(const QString& error, const QString& userId, const QString& groupId);
    void onSucceedAdmAddMember(const CGroupDetail& group, const CGroupMemberDetail& member,
                               const QString& text);
    void onSucceedReceivedGroupName(const QString& text, const CGroupDetail& group,
                                    const CGroupMemberDetail& member);
    void onClickMemberItem(QTreeWidgetItem* item, int column);
    void slot_NetworkStatus(NetStatus status);
    void Slot_ChangeApplyButtonStatus(const QString& text);
    void Slot_ChangeApplyButtonStatus();
    void Slot_ChangeApplyButtonStatus(bool on);
    void SetDelEnable(QTreeWidgetItem* item, int column);

private:
    void applyRoleLayout(int viewKind, bool admin);
    void showTreeGroupDetail(const CTreeGroupItem& item);
    void hideTreeGroupPages();
    void setOfflineSetEnabled(bool enabled, bool joinType);
    void connectChangeWatchers();
    // The submit steps of OK and Apply; false when one of them stopped the submit.
    bool submit(QString* submittedName);
    // Reads and checks the configuration fields; false (said) for a blank name.
    bool readConfiguration(CGroupDetail* detail);
    // Sends a configuration; false (said) when the group logic refused it.
    bool sendConfiguration(const CGroupDetail& detail);
    void askToJoin();
    void publishGroupNotice(const QString& notice);
    void showLogoFile(const QString& file, bool scale = true);
    void showRecordLogo(const CGroupDetail& detail);
    void showSearchedLogo(const GroupSearchItem& item);
    void DownLoadLogo(GroupSearchItem item);
    QString publicSign(const QString& path, const QString& groupId) const;
    QString ownId() const;
    QString ownNick() const;
    void offlineTip(const char* text);

    int m_applyMode = 0;
    Ui::FGroupDetailsDlg* m_ui;
    QString m_groupId;
    QString m_newLogoPath;
    QString m_searchedGroupId;
    QString m_searchedOwnerId;
    bool m_editable = false;
    // The user is the group's owner or an administrator (the member functions).
    bool m_admin = false;
    bool m_joinTypeChanged = false;
    bool m_policyChanged = false;
    bool m_changed = false;
    qint16 m_viewKind = 0;
    QString m_lastBriefText;
    bool m_watchersConnected = false;
    QString m_shownLogo;
};

}  // namespace KOVXU
