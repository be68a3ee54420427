// The friends tab's actions on single rows: removing friends and the black-list moves with their
// questions and results, friend changes (summary, new and waiting friends, remarks), the context
// menus with the contact-section operations, profiles, the head-picture tip, and moving friends
// between groups by menu or drag and drop.
//
// Every question runs modally while results keep arriving, so a flow reads the person it acts on
// before the question and acts on that person afterwards, not on whatever row is current then.
#include "client/UI/Base/BDialog.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/ContactList/ContactItemRoles.h"
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/UI/Dialog/XInPutDlg.h"
#include "client/UI/Widget/IndexTipsWidget.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/ContactSection/CContactSectionMgr.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/MessageManager.h"

#include <QtCore/QFileInfo>
#include <QtGui/QCursor>
#include <QtGui/QStandardItem>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace KOVXU {

using namespace RCS;

namespace {

// Shared by summary updates and remark changes, so a listener to signalFriendsInformationChanged
// handles a new name the same way from either source.
const QString kDisplayNameKind = QStringLiteral("type_displayName");

// "Ann" with the status text "busy" gives "Ann [busy]"; with an empty status text the name stands
// alone, without brackets.
QString DisplayText(const QString& name, const QString& status)
{
    return status.isEmpty() ? name : name + QStringLiteral(" [") + status + QLatin1Char(']');
}

bool IsVisible(int code)
{
    return IsVisibleOnlineStatus(code);
}

// The status part stands in front, so comparing two keys looks at the presence before the name.
// The key must be rebuilt whenever either of them changes.
QString SortKey(const QString& code, const QString& name)
{
    return FriendsListWidget::statusForPriority(code) + FriendsListWidget::SortPinyin(name);
}

}  // namespace

// ---- Questions and refusals ----

QString FriendsListWidget::personLink(const QString& showName, const QString& userID) const
{
    // Name and id are escaped because the result is shown as rich text and the id also stands
    // inside a quoted attribute. The name is appended after arg() has run, so a "%1" in a name
    // stays as it is.
    return QStringLiteral("<a style=\"color:#F46F2C;text-decoration:underline;\" href=\"FID:%1\">")
               .arg(userID.toHtmlEscaped()) +
           showName.toHtmlEscaped() + QLatin1Char('(') + userID.toHtmlEscaped() + QStringLiteral(")</a>");
}

// Both maps lead from a session to a user id, so the person is searched among the values, and one
// hit per map is enough. With a call and a file transfer running, the note reads
// "此操作将停止您与该好友的语音聊天和文件传输"; with neither it is empty.
QString FriendsListWidget::activityNote(const QString& userID) const
{
    QString note;
    for (auto it = mVoIPSessionMap.cbegin(); it != mVoIPSessionMap.cend(); ++it) {
        if (it.value() == userID) {
            note = tr("语音聊天");
            break;
        }
    }
    for (auto it = mFtSessionMap.cbegin(); it != mFtSessionMap.cend(); ++it) {
        if (it.value() == userID) {
            if (!note.isEmpty())
                note += tr("和");
            note += tr("文件传输");
            break;
        }
    }
    // The opening words go in last, because the tests above use an empty note to tell whether a
    // call was found.
    if (!note.isEmpty())
        note.prepend(tr("此操作将停止您与该好友的"));
    return note;
}

// Returns the dialog's result, where 1 means agreement; callers treat any other value as a no. The
// text may hold a link from personLink().
int FriendsListWidget::askAboutPerson(const QString& text)
{
    auto* tip = new TipDlg(this);
    // Lets the user look at the person's profile while the question is still open. The sender is
    // then a TipDlg, which onLookFeiendsDetails() recognises and does not place the profile beside
    // the active window.
    connect(tip, &TipDlg::loopupFriendDetails, this, &FriendsListWidget::onLookFeiendsDetails);
    tip->setAgreeButtons(false);
    tip->setTipInfo(tr("提示"), QString(), text, 1);
    const int result = FriendListWindows::instance()->Exec(tip);
    delete tip;
    return result;
}

void FriendsListWidget::refuseOffline(const QString& text)
{
    auto* tip = new TipDlg(this);
    tip->setTipInfo(tr("提示"), QString(), text, 2);
    tip->setAgreeButtons(false);
    tip->setCancelButtonHidden(true);
    FriendListWindows::instance()->Exec(tip);
    delete tip;
}

// Returns true when the user is offline and has already been told so; the caller then has to stop.
// Online it returns false and shows nothing.
bool FriendsListWidget::refusedOffline(const QString& text)
{
    if (!CUser::GetInstance()->IsOffline())
        return false;
    refuseOffline(text);
    return true;
}

// Looks windows up by user id and skips those that are not open. The maps are not edited here: a
// profile's entry goes when its window is destroyed, through onRemoveFriendsDetailsDlgMap().
void FriendsListWidget::closePersonWindows(const QString& userID, bool chatToo)
{
    if (chatToo)
        ForceCloseDlg(userID);
    if (QWidget* profile = mFriendsDetailsDlgMap.value(userID))
        profile->close();
    if (QWidget* add = addDlgMap.value(userID))
        add->close();
}

// ---- Removing friends and the black list ----

void FriendsListWidget::onRemoveFriend()
{
    const QModelIndex index = mContactTreeView->currentIndex();
    // A row with a valid parent is a contact; a group row has none. Without this test a group's id
    // would be sent as a user id.
    if (index.isValid() && index.parent().isValid())
        CFriendMgr::GetInstance()->ReqToDeleteFriend(index.data(kRoleId).toString());
}

void FriendsListWidget::OnMoveToBlackList(const QModelIndex& index)
{
    if (index.isValid() && index.parent().isValid())
        CFriendMgr::GetInstance()->MoveToBlackList(index.data(kRoleId).toString());
}

// Works on the view's current row and returns the id it acted on, or an empty string when no
// contact row is current. The flag is passed on inverted.
QString FriendsListWidget::OnDelFromBlackList(bool flag)
{
    const QModelIndex index = mContactTreeView->currentIndex();
    if (!index.isValid() || !index.parent().isValid())
        return QString();
    const QString userID = index.data(kRoleId).toString();
    CFriendMgr::GetInstance()->RemoveFromBlackList(userID, !flag);
    return userID;
}

void FriendsListWidget::onSucceedDeleteFriend(const QString& userID, bool ok, const QString& reason)
{
    Q_UNUSED(reason);
    // Used for a refused request and for a row whose id does not match, so both end with the same
    // message.
    const auto failed = [this] {
        auto* box = new XMessageBox(this);
        box->setTitle(tr("提示"));
        box->setText(tr("删除好友失败！"));
        box->setSingleButton();
        box->setIconType(2);
        FriendListWindows::instance()->Exec(box);
        delete box;
    };
    if (!ok) {
        failed();
        return;
    }
    const QList<QStandardItem*> rows = findItemByFriendID(userID);
    // findItemByFriendID() gives the contact row first and its group last. Both are tested because
    // either may be null when the person is not in the tree.
    if (rows.first() && rows.last()) {
        QStandardItem* row = rows.first();
        QStandardItem* group = rows.last();
        if (row->data(kRoleId).toString() != userID) {
            failed();
            return;
        }
        // The roles mean something else on a group row: kRoleShowName holds the number of members
        // and kRoleSysId the number online, while on a contact row they hold the name and the sys
        // id.
        const int members = group->data(kRoleShowName).toInt();
        const int online = group->data(kRoleSysId).toInt();
        const QString code = row->data(kRoleStatus).toString();
        // Status 6 and 8 are not part of the online count, so such a row lowers the members alone.
        // Example: a group at 5 online of 12 goes to 5 of 11 for status 6, and to 4 of 11 for
        // status 7.
        if ((code == QLatin1String("6") || code == QLatin1String("8")) && members > 0) {
            group->setData(members - 1, kRoleShowName);
        } else if (members > 0 && online > 0) {
            group->setData(members - 1, kRoleShowName);
            group->setData(online - 1, kRoleSysId);
        } else if (members > 0 && online == 0) {
            // The online count is already 0 and must not go below it, so just the members drop.
            group->setData(members - 1, kRoleShowName);
        }
        // removeRow() deletes the row item, so everything needed from it was read above and row
        // must not be used afterwards.
        group->removeRow(row->row());
        // An empty waiting section disappears from the tree. Removing it deletes the item, so the
        // pointer is cleared; onNewFriendAdding() builds a new section when it finds null.
        if (mUnconfirmedGroupItem && mUnconfirmedGroupItem->rowCount() == 0) {
            mContactTreeModel->removeRow(mUnconfirmedGroupItem->row());
            mUnconfirmedGroupItem = nullptr;
        }
    }
    closePersonWindows(userID, false);
    // Runs even when no row was found. The chat is closed here while CFriendMgr still counts the
    // person as a friend; the menu's removal has already closed it before sending its request.
    if (CFriendMgr::GetInstance()->isFriend(userID) && mKovChatDlgMap.value(userID))
        mKovChatDlgMap.value(userID)->close();
}

void FriendsListWidget::onSucceedWasDeletedFromOther(const PSDelFriendRequest& request)
{
    const QString userID = request.m_strFrom;
    CFriendMgr* friends = CFriendMgr::GetInstance();
    // A person on the black list keeps the row and the windows when they delete the user, so
    // nothing below runs for them.
    if (friends->GetBlackList() && friends->GetBlackList()->IsInBlackList(userID))
        return;
    const QList<QStandardItem*> rows = findItemByFriendID(userID);
    if (rows.first() && rows.last()) {
        QStandardItem* row = rows.first();
        QStandardItem* group = rows.last();
        // Counts and status are read before the row is removed, since its item is gone afterwards.
        // qMax keeps both counts at 0 or above.
        const int members = group->data(kRoleShowName).toInt();
        const int online = group->data(kRoleSysId).toInt();
        const int code = row->data(kRoleStatus).toInt();
        group->removeRow(row->row());
        group->setData(qMax(0, members - 1), kRoleShowName);
        // A row without a status reads as 0 here and so lowers the online count too; in the
        // waiting section the count then simply stays at 0 if it was 0.
        if (code != 6 && code != 8)
            group->setData(qMax(0, online - 1), kRoleSysId);
        if (group == mUnconfirmedGroupItem && group->rowCount() == 0) {
            mContactTreeModel->removeRow(group->row());
            mUnconfirmedGroupItem = nullptr;
        }
        if (userID.isEmpty() || !mKovChatDlgMap.value(userID))
            RCS_LOG(1, "KOVXU::FriendsListWidget::onSucceedWasDeletedFromOther",
                    "删除好友时发现好友id为空或该Id号不在好友维护列表中。id:%s", qPrintable(userID));
    }
    // The person is gone either way: every window of theirs closes, an open remark editor too.
    if (!userID.isEmpty())
        closePersonWindows(userID, mKovChatDlgMap.value(userID) != nullptr);
    // Also emitted when the person had no row. The remark editor opened by
    // onUpdateFriendNotesName() is connected to this signal and closes on it.
    emit siganlItemIsDeletePassive(userID);
}

// ---- Friend changes, new friends and remarks ----

void FriendsListWidget::onFriendSummaryChanged(const QString& userID, const CFriendSummary& changed)
{
    CFriendSummary summary = changed;
    const int code = summary.GetStatus();
    const QString codeText = QString::number(code);
    if (KovChatDlg* chat = mKovChatDlgMap.value(userID)) {
        // The chat gets the summary before the test below, so the newest one is at hand if the
        // update is held back.
        chat->setBlockedSummary(summary);
        // During a call with this person the whole update is held back, not just the presence,
        // unless the user's own status is 8 or the new code is 7. The chat is marked so that the
        // held summary can come back through onRestoreTheBlockedStatus().
        if (chat->IsVoiping() && CUser::GetInstance()->GetMyStatus() != 8 && code != 7) {
            chat->markRestoreBlockedStatus();
            return;
        }
    }
    const QList<QStandardItem*> rows = findItemByFriendID(userID);
    QStandardItem* row = rows.first();
    QStandardItem* group = rows.last();
    if (!row)
        return;
    if (row->data(kRoleSysId).toString() != summary.m_strSysID)
        row->setData(summary.m_strSysID, kRoleSysId);
    const QString showName = summary.GetShowName();
    if (row->data(kRoleShowName).toString() != showName) {
        row->setData(showName, kRoleShowName);
        // The key is built with the status still stored on the row, because the new code is
        // written further down. If the status changes as well, the key is built again there.
        const QString current = QString::number(row->data(kRoleStatus).toInt());
        row->setData(SortKey(current, showName), kRoleSortKey);
        mSortCoalescer->Request();
        emit signalFriendsInformationChanged(userID, kDisplayNameKind, showName);
    }
    // A path that is empty or names no existing file leaves the old picture in place. Unlike the
    // other fields, an unchanged path is announced again.
    if (!summary.m_strFacePath.isEmpty() && QFileInfo::exists(summary.m_strFacePath)) {
        row->setIcon(headIcon(summary.m_strFacePath));
        row->setData(summary.m_strFacePath, kRoleFacePath);
        emit signalFriendsInformationChanged(userID, QStringLiteral("type_headPath"), summary.m_strFacePath);
    }
    if (row->data(kRoleSignature).toString() != summary.m_strSignature) {
        row->setData(summary.m_strSignature, kRoleSignature);
        emit signalFriendsInformationChanged(userID, QStringLiteral("type_autograph"),
                                             summary.m_strSignature);
    }
    if (row->data(kRoleCustomStatus).toString() != summary.m_strStatusText)
        row->setData(summary.m_strStatusText, kRoleCustomStatus);
    // Rebuilt on each update that gets this far, so a change of the name or of the status text
    // alone also shows.
    row->setText(DisplayText(row->data(kRoleShowName).toString(), summary.m_strStatusText));

    // Codes outside 1 to 10 leave the stored presence, the icon and the counts untouched.
    if (code < 1 || code > 10)
        return;
    const QString oldText = row->data(kRoleStatus).toString();
    if (oldText != codeText) {
        const bool secretary = userID == CFriendMgr::SecretaryAccount();
        // The secretary account's change of presence switches the online notices off before the
        // test below, so this change raises no notice either, and neither do later ones while the
        // flag stays false.
        if (secretary) {
            mFriendStatusNotify = false;
            emit signalStopFriendStatusNote();
        }
        emit signalFriendsInformationChanged(userID, QStringLiteral("type_presenceChangged"), codeText);
        const int oldCode = oldText.toInt();
        // A notice is due when someone becomes visible with a code other than 10, or goes from 10
        // to 7. Example: from 10 to 7 passes by the second half, while from a hidden status to 10
        // fails both.
        const bool notice =
            (IsVisible(code) && code != 10 && !IsVisible(oldCode)) || (oldCode == 10 && code == 7);
        if (notice && mFriendStatusNotify)
            emit sig_FriendOnlineNotify(summary.m_strSysID, userID, showName, summary.GetFacePath());
        row->setData(codeText, kRoleStatus);
        row->setData(FriendStatusIcon(summary), kRoleStatusIcon);
        // The secretary's key is left alone, so a change of presence does not move that row.
        if (!secretary)
            row->setData(SortKey(codeText, showName), kRoleSortKey);
        if (group) {
            int online = group->data(kRoleSysId).toInt();
            // Uses the text saved before the row was overwritten. A result of 1 adds one to the
            // online count, 2 takes one away, and any other result leaves it.
            const int change = isStatusChanged(oldText, codeText);
            if (change == 1)
                ++online;
            else if (change == 2)
                online = qMax(0, online - 1);
            group->setData(online, kRoleSysId);
        }
        mSortCoalescer->Request();
    } else if (IsVisible(code)) {
        // The code is the same, but the icon is made from the whole summary and may differ, so a
        // visible friend's icon is renewed without sorting.
        row->setData(FriendStatusIcon(summary), kRoleStatusIcon);
    }
}

// Sends the held summary down the normal path, with the same test for a running call: if that
// still applies, the summary is held once more.
void FriendsListWidget::onRestoreTheBlockedStatus(const QString& userID, const CFriendSummary& summary)
{
    onFriendSummaryChanged(userID, summary);
}

void FriendsListWidget::onNewFriendAdding(const CFriendSummary& summary)
{
    if (!mContactTreeModel)
        return;
    // The waiting section exists just while it has rows. Its empty id marks it as fixed for the
    // group menu and makes the tree model refuse drops on it.
    if (!mUnconfirmedGroupItem) {
        mUnconfirmedGroupItem = makeGroupItem(tr("等待对方确认"), QString(), QStringLiteral("998"));
        mContactTreeModel->appendRow(mUnconfirmedGroupItem);
    }
    // A second request to the same person keeps the one row it has.
    for (int r = 0; r < mUnconfirmedGroupItem->rowCount(); ++r) {
        if (mUnconfirmedGroupItem->child(r)->data(kRoleId).toString() == summary.m_strUserID)
            return;
    }
    const QString showName = summary.GetShowName();
    auto* row = new QStandardItem(showName);
    row->setEditable(false);
    // A waiting person cannot be dragged into a group, since the friendship is not confirmed yet.
    row->setDragEnabled(false);
    row->setDropEnabled(false);
    row->setData(showName, kRoleShowName);
    row->setIcon(headIcon(summary.m_strFacePath));
    row->setData(summary.m_strFacePath, kRoleFacePath);
    row->setData(summary.m_strUserID, kRoleId);
    row->setData(summary.m_strSysID, kRoleSysId);
    row->setData(summary.m_strSignature, kRoleSignature);
    row->setData(QStringLiteral(":/Status/Skins_1/Icon/icon_Confirm.png"), kRoleStatusIcon);
    row->setData(kTypeUnconfirmed, kRoleItemType);
    setSearchForms(row, showName, summary.m_strNickName);
    // The member count is kept by hand on the group item, so it has to move together with
    // appendRow(). The early return above protects it from counting a person twice.
    mUnconfirmedGroupItem->setData(mUnconfirmedGroupItem->data(kRoleShowName).toInt() + 1, kRoleShowName);
    mUnconfirmedGroupItem->appendRow(row);
}

// Puts a confirmed friend into the default section, whatever the person's earlier place. The
// stranger row goes first so that the person is not listed twice; that happens even when there is
// no default section yet.
void FriendsListWidget::onNewFriendNeedAdd(const CFriendSummary& added)
{
    CFriendSummary summary = added;
    removeStrangerItem(summary.m_strUserID);
    if (!mDefaultGroupItem)
        return;
    const QString showName = summary.GetShowName();
    auto* row = new QStandardItem(showName);
    row->setEditable(false);
    row->setDropEnabled(false);
    row->setData(showName, kRoleShowName);
    if (!summary.m_strStatusText.isEmpty()) {
        row->setData(summary.m_strStatusText, kRoleCustomStatus);
        row->setText(DisplayText(showName, summary.m_strStatusText));
    }
    const int code = summary.GetStatus();
    const QString codeText = QString::number(code);
    row->setIcon(headIcon(summary.m_strFacePath));
    row->setData(summary.m_strFacePath, kRoleFacePath);
    row->setData(summary.m_strUserID, kRoleId);
    row->setData(summary.m_strSysID, kRoleSysId);
    row->setData(summary.m_strNickName, kRoleNickName);
    row->setData(summary.m_strSignature, kRoleSignature);
    row->setData(mNetStatus == 1, kRoleNetUp);
    row->setData(CMessageMgr::GetInstance()->canSMFriends(summary.m_strUserID), kRoleCanSms);
    row->setData(codeText, kRoleStatus);
    row->setData(FriendStatusIcon(summary), kRoleStatusIcon);
    row->setData(kTypeFriend, kRoleItemType);
    row->setData(SortKey(codeText, row->text()), kRoleSortKey);
    setSearchForms(row, showName, summary.m_strNickName);
    mDefaultGroupItem->setData(mDefaultGroupItem->data(kRoleShowName).toInt() + 1, kRoleShowName);
    // Members were raised above in any case; the online count rises for a visible status alone. A
    // visible friend with code 10 would be counted without raising a notice.
    if (IsVisible(code)) {
        mDefaultGroupItem->setData(mDefaultGroupItem->data(kRoleSysId).toInt() + 1, kRoleSysId);
        if (code != 10)
            emit sig_FriendOnlineNotify(summary.m_strSysID, summary.m_strUserID, showName,
                                        summary.GetFacePath());
    }
    mDefaultGroupItem->appendRow(row);
    // Sorting comes after the row is in the tree, since its place follows from the key set above.
    onOrderFriend();
}

void FriendsListWidget::connectAddFriendDlg(QWidget* dlg)
{
    // Lets onRemoveaddDlgMap() react when the dialog is gone, so that addDlgMap does not keep a
    // pointer to a deleted window.
    connect(dlg, &QObject::destroyed, this, &FriendsListWidget::onRemoveaddDlgMap);
    // The dialog comes as a plain QWidget from a replaceable object. Asking its meta-object first
    // means that a dialog without these signals is used without them, instead of failing in
    // connect().
    if (dlg->metaObject()->indexOfSignal("openChatDlg(QString)") >= 0)
        connect(dlg, SIGNAL(openChatDlg(QString)), this, SLOT(slot_openChatDlg(QString)),
                Qt::UniqueConnection);
    if (dlg->metaObject()->indexOfSignal("sig_openFriendProInfo(QString,QString)") >= 0)
        connect(dlg, SIGNAL(sig_openFriendProInfo(QString, QString)), this,
                SLOT(onLookFeiendsDetails(QString, QString)));
}

void FriendsListWidget::onSucceedAddfriendResult(const AddConfirmResult& result)
{
    QWidget* dlg = FriendListWindows::instance()->CreateEmptyAddFriendDlg();
    if (!dlg)
        return;
    connectAddFriendDlg(dlg);
    FriendListWindows::instance()->FillAddFriendDlg(dlg, result);
    dlg->show();
    // insert() replaces an earlier entry for the same person, so the map knows the newest dialog.
    addDlgMap.insert(result.m_strUserID, dlg);
}

void FriendsListWidget::onSucceedRevMyAddedBeFriendResult(const PSAddFriendRequest& request)
{
    // A repeated request from the same person refills the dialog that is already open. Its signals
    // were connected when it was made and are not connected again.
    QWidget* dlg = addDlgMap.value(request.m_strFrom);
    if (!dlg) {
        dlg = FriendListWindows::instance()->CreateEmptyAddFriendDlg();
        if (!dlg)
            return;
        connectAddFriendDlg(dlg);
        addDlgMap.insert(request.m_strFrom, dlg);
    }
    FriendListWindows::instance()->FillAddFriendDlg(dlg, request);
    dlg->show();
}

// Edits the remark of the view's current contact. Nothing in the tree changes here: the row
// follows when onSucceedAlterFriendNotesInfo() brings the answer.
void FriendsListWidget::onUpdateFriendNotesName()
{
    const QModelIndex index = mContactTreeView->currentIndex();
    if (!index.isValid() || !index.parent().isValid())
        return;
    const QString userID = index.data(kRoleId).toString();
    CFriendBaseInfo base;
    CFriendMgr::GetInstance()->GetFriendBaseInfo(userID, base);
    auto* dlg = new XInPutDlg(this);
    // If the person removes the user while the editor is open, it closes by itself and Exec()
    // returns.
    connect(this, &FriendsListWidget::siganlItemIsDeletePassive, dlg, &XInPutDlg::forceClose);
    // Without a remark the editor starts empty instead of offering the friend's own name as if it
    // were one.
    dlg->setInputType(base.m_strMemoName.isEmpty() ? QString() : index.data(kRoleShowName).toString(),
                      XInPutDlg::kRemarkName, userID);
    if (FriendListWindows::instance()->Exec(dlg) == 1) {
        const QString raw = dlg->rawInputText();
        // Blanks alone bring a notice, and the request still goes out with an empty remark.
        // Examples: "  " gives the notice and "", an empty input gives "" without a notice, " Bob
        // " gives "Bob".
        if (!raw.isEmpty() && raw.trimmed().isEmpty()) {
            auto* box = new XMessageBox(this);
            box->setTitle(tr("提示"));
            box->setText(tr("设置的备注为空，将直接显示好友的姓名哦。"));
            box->setSingleButton();
            box->setIconType(1);
            FriendListWindows::instance()->Exec(box);
            delete box;
        }
        CFriendMemoInfo memo;
        memo.m_strMemoName = raw.trimmed();
        memo.m_strPhoneNums = QString();
        memo.m_strEmails = QString();
        CFriendMgr::GetInstance()->ReqToEditFriendMemoInfo(userID, memo);
    }
    delete dlg;
}

void FriendsListWidget::onSucceedAlterFriendNotesInfo(const QString& userID, bool ok,
                                                      const CFriendMemoInfo& memo, const QString& reason)
{
    if (!ok) {
        auto* box = new XMessageBox(this);
        box->setTitle(tr("提示"));
        box->setText(reason.isEmpty() ? tr("好友备注信息修改失败！") : tr(reason.toUtf8().constData()));
        box->setSingleButton();
        box->setIconType(2);
        FriendListWindows::instance()->Exec(box);
        delete box;
        return;
    }
    if (QStandardItem* row = findItemByFriendID(userID).first()) {
        row->setData(memo.m_strMemoName, kRoleShowName);
        row->setText(DisplayText(memo.m_strMemoName, row->data(kRoleCustomStatus).toString()));
        // The sort key prefers the display name that CFriendMgr reports; the remark itself is used
        // when the lookup fails or gives nothing.
        QString name;
        if (!CFriendMgr::GetInstance()->GetDispalyNameByUserID(userID, name) || name.isEmpty())
            name = memo.m_strMemoName;
        row->setData(SortKey(QString::number(row->data(kRoleStatus).toInt()), name), kRoleSortKey);
        onOrderFriend();
    }
    // Emitted even when the person has no row, so other listeners still learn the new name.
    emit signalFriendsInformationChanged(userID, kDisplayNameKind, memo.m_strMemoName);
}

// ---- Context menus and sections ----

void FriendsListWidget::prepareContextMenu(const QModelIndex& index)
{
    // The menu handlers read mCurrentIndex, while onRemoveFriend(), onUpdateFriendNotesName() and
    // the group actions read the view's current row. Both must point to the row under the menu.
    mCurrentIndex = index;
    mContactTreeView->setCurrentIndex(index);
    if (!index.parent().isValid()) {
        QStandardItem* group = mContactTreeModel->itemFromIndex(index);
        const QString id = index.data(kRoleId).toString();
        // These sections can be neither renamed nor removed: the waiting section, the one with id
        // "0", any without an id, and the black list.
        const bool fixed = group == mUnconfirmedGroupItem || id == QLatin1String("0") || id.isEmpty() ||
                           id == kBlackListGroupId;
        if (fixed) {
            mGroupRightMenu->removeAction(actionUpdateGroupName);
            mGroupRightMenu->removeAction(actionRemoveGroup);
        } else {
            // Adding an action that the menu already holds moves it to the end instead of doubling
            // it, so repeated openings do not pile up entries.
            mGroupRightMenu->addAction(actionUpdateGroupName);
            mGroupRightMenu->addAction(actionRemoveGroup);
        }
        // Called after the entries are in place, so that the network state is applied to the menu
        // as it is about to be shown.
        slot_NetworkStatus(mNetStatus);
        return;
    }
    // clear() deletes the entries made from group names, which belong to this menu. The shared
    // actions are members used again at the next opening.
    mMoveToMenu->clear();
    mFriendsRightMenu->clear();
    QStandardItem* group = mContactTreeModel->itemFromIndex(index.parent());
    const QString userID = index.data(kRoleId).toString();
    // The order decides: a person in the waiting section gets that menu first, then comes the
    // secretary, then the black list. Testing group for null keeps it from matching a section
    // pointer that is null as well.
    if (group && group == mUnconfirmedGroupItem) {
        mFriendsRightMenu->addActions(
            {action_reSendReg, actionLookDetails, action_remove, actionMoveToBlackList});
    } else if (userID == CFriendMgr::SecretaryAccount()) {
        mFriendsRightMenu->addActions({actionSendMessage, actionLookDetails});
    } else if (group && group == mBlackListGroupItem) {
        mFriendsRightMenu->addActions(
            {actionAddFriendFromBlackList, actionDelFromBlackList, actionLookDetails, actionLookMsgRec});
    } else {
        mFriendsRightMenu->addAction(actionSendMessage);
        if (CMessageMgr::GetInstance()->canSMFriends(userID))
            mFriendsRightMenu->addAction(actionSendShortMessage);
        mFriendsRightMenu->addAction(actionLookDetails);
        getGroupNameAction(index, mGroupNameList);
        if (!mGroupNameList.isEmpty()) {
            // A single "&" in a menu text marks a shortcut letter, so it is doubled: "R&D" becomes
            // "R&&D" and shows as "R&D". onFriendMoveToGroupMenu() turns it back before comparing
            // names.
            for (QString name : mGroupNameList)
                mMoveToMenu->addAction(name.replace(QLatin1Char('&'), QStringLiteral("&&")));
            mFriendsRightMenu->addMenu(mMoveToMenu);
        }
        mFriendsRightMenu->addActions({actionUpdateNotesName, actionMoveToBlackList, actionRemoveFriend});
    }
    slot_NetworkStatus(mNetStatus);
}

void FriendsListWidget::onContactTreeViewCustomContextMenuRequested(const QPoint& point)
{
    const QModelIndex index = mContactTreeView->indexAt(point);
    const QPoint global = mContactTreeView->viewport()->mapToGlobal(point);
    // A click on empty space has no row; it gets the tree's own menu and leaves mCurrentIndex as
    // it was.
    if (!index.isValid()) {
        mContactTreeViewRightMenu->popup(global);
        return;
    }
    prepareContextMenu(index);
    (index.parent().isValid() ? mFriendsRightMenu : mGroupRightMenu)->popup(global);
}

void FriendsListWidget::onGroupRightMenuTriggered(QAction* action)
{
    if (action == actionCreateGroup) {
        if (!refusedOffline(tr("您已经处于离线状态，暂时无法新建分组，请上线后再次尝试！")))
            onCreateGroup();
    } else if (action == actionUpdateGroupName) {
        if (!refusedOffline(tr("您已经处于离线状态，暂时无法修改分组名，请上线后再次尝试！")))
            onUpdateGroupName();
    } else if (action == actionRemoveGroup) {
        if (!refusedOffline(tr("您已经处于离线状态，暂时无法删除分组，请上线后再次尝试！")))
            onRemoveGroup();
    }
}

void FriendsListWidget::onFriendsRightMenuTriggered(QAction* action)
{
    const QString offlinePrefix = tr("您已经处于离线状态，暂时无法");
    const QString offlineSuffix = tr("，请上线后再次尝试！");
    const auto refused = [&](const QString& what) {
        return refusedOffline(offlinePrefix + what + offlineSuffix);
    };
    // Copied before a question opens, because a result arriving meanwhile may remove the row or
    // change mCurrentIndex.
    const QString userID = mCurrentIndex.data(kRoleId).toString();
    const QString showName = mCurrentIndex.data(kRoleShowName).toString();
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (action == actionSendMessage) {
        if (!refused(tr("发送消息")))
            onDoubleClickedViewItem(mCurrentIndex);
    } else if (action == actionSendShortMessage) {
        // No offline refusal is shown here; the click handler for the row's icons takes over
        // directly.
        onButtonClickIcon(mCurrentIndex, QStringLiteral("1"));
    } else if (action == actionLookDetails) {
        onLookFeiendsDetails(mCurrentIndex.data(kRoleSysId).toString(), userID);
    } else if (action == actionUpdateNotesName) {
        if (!refused(tr("修改好友备注名")))
            onUpdateFriendNotesName();
    } else if (action == actionRemoveFriend) {
        if (refused(tr("删除好友")))
            return;
        // The activity note, when there is one, comes with its own comma: without one the
        // question goes straight on to what the removal does.
        const QString note = activityNote(userID);
        // Both values go into one arg() call, which fills them in a single pass. Chained calls
        // would also replace a "%2" that happens to stand in the friend's name.
        const QString text = tr("是否确认删除好友%1？%2您也会从对方的好友列表中删除。")
                                 .arg(personLink(showName, userID), note.isEmpty() ? note : note + tr("，"));
        if (askAboutPerson(text) == 1) {
            // The chat, with whatever runs in it, is closed before the request is sent, as the
            // question announced.
            ForceCloseDlg(userID);
            friends->ReqToDeleteFriend(userID);
        }
    } else if (action == action_reSendReg) {
        if (!refused(tr("重发好友请求")))
            friends->ReqToAddFriend(userID, QString());
    } else if (action == action_remove) {
        if (!refused(tr("删除好友")))
            onRemoveFriend();
    } else if (action == actionMoveToBlackList) {
        if (refused(tr("移至黑名单")))
            return;
        const QString text =
            tr("你确定把好友%1%2移至黑名单？").arg(personLink(showName, userID), activityNote(userID));
        if (askAboutPerson(text) == 1)
            friends->MoveToBlackList(userID);
    } else if (action == actionDelFromBlackList) {
        if (refused(tr("移至黑名单")))
            return;
        // The empty second value removes the "%2" from the text; no activity note is given for
        // someone on the black list.
        const QString text = tr("你确定把%1%2删除吗？").arg(personLink(showName, userID), QString());
        if (askAboutPerson(text) == 1 && !userID.isEmpty()) {
            // Leaving the black list does not end a friendship, so a person who still counts as a
            // friend is deleted in a second step.
            friends->RemoveFromBlackList(userID, true);
            if (friends->isFriend(userID))
                friends->ReqToDeleteFriend(userID);
        }
    } else if (action == actionAddFriendFromBlackList) {
        if (refused(tr("移至黑名单")))
            return;
        const QString text =
            tr("是否将%1%2从黑名单移至好友分组，确定吗？<br>如果需要删除该用户，可以选择“删除此人”。")
                .arg(personLink(showName, userID), QString());
        if (askAboutPerson(text) == 1 && !userID.isEmpty())
            friends->ReqToAddOrRestoreFriend(userID);
    } else if (action == actionLookMsgRec) {
        if (!refused(tr("发送消息")))
            onDoubleClickedViewItem(mCurrentIndex);
    }
}

void FriendsListWidget::onCreateGroup()
{
    auto* dlg = new XInPutDlg(this);
    dlg->setInputType(QString(), XInPutDlg::kNewSection, QString());
    // The request is sent when the name was confirmed, and the message appears when sending it
    // fails at once. A later refusal comes through onSucceedCreateAGroup().
    if (FriendListWindows::instance()->Exec(dlg) == 1 &&
        !CContactSectionMgr::GetInstance()->requestCreateAGroup(dlg->inputText())) {
        auto* box = new XMessageBox(this);
        box->setTitle(tr("提示"));
        box->setText(tr("网络异常，请稍后重试！"));
        box->setSingleButton();
        box->setIconType(2);
        FriendListWindows::instance()->Exec(box);
        delete box;
    }
    delete dlg;
}

void FriendsListWidget::onSucceedCreateAGroup(const Msg_CAB2APP_CreateContaceListRst& result, bool ok,
                                              const QString& reason)
{
    if (!ok) {
        auto* box = new XMessageBox(this);
        box->setTitle(tr("提示"));
        box->setText(tr(reason.toUtf8().constData()));
        box->setSingleButton();
        box->setIconType(2);
        FriendListWindows::instance()->Exec(box);
        delete box;
        return;
    }
    // The row is made when the answer arrives, because the id that moves, renames and removals
    // refer to is part of that answer.
    QStandardItem* group = makeGroupItem(result.Request.Name, result.ContactListID, QStringLiteral("101"));
    mContactTreeModel->appendRow(group);
    onOrderFriend();
}

void FriendsListWidget::onUpdateGroupName()
{
    const QModelIndex index = mContactTreeView->currentIndex();
    // The reverse of the contact test: a valid parent means a contact row, which has no group name
    // to change.
    if (!index.isValid() || index.parent().isValid())
        return;
    const QString groupID = index.data(kRoleId).toString();
    auto* dlg = new XInPutDlg(this);
    // The name comes from the display role, since kRoleShowName holds the member count on a group
    // row.
    dlg->setInputType(index.data(Qt::DisplayRole).toString(), XInPutDlg::kRenameSection, QString());
    if (FriendListWindows::instance()->Exec(dlg) == 1)
        CContactSectionMgr::GetInstance()->requestAlterGroupName(groupID, dlg->inputText());
    delete dlg;
}

void FriendsListWidget::onSucceedUpdateGroupName(const Msg_CAB2APP_UpdateContaceListRst& result)
{
    // The id is compared because another row may have become current since the request. An empty
    // id is refused, as it would match a row that has none.
    if (mCurrentIndex.isValid() && !result.Request.ContactListID.isEmpty() &&
        result.Request.ContactListID == mCurrentIndex.data(kRoleId).toString())
        mContactTreeModel->setData(mCurrentIndex, result.Request.Name, Qt::DisplayRole);
}

void FriendsListWidget::onRemoveGroup()
{
    const QModelIndex index = mContactTreeView->currentIndex();
    if (!index.isValid() || index.parent().isValid())
        return;
    // Read before the question runs, so the request names the group it was asked about even if the
    // current row changes.
    const QString groupID = index.data(kRoleId).toString();
    auto* box = new XMessageBox(this);
    box->setTitle(tr("删除分组"));
    box->setText(tr("删除分组后，组内的好友都会移到“我的好友”分组"));
    box->setAgreeButtons(false);
    box->setIconType(1);
    const int answer = FriendListWindows::instance()->Exec(box);
    delete box;
    if (answer == 1)
        CContactSectionMgr::GetInstance()->requestDeleteAGroup(groupID);
}

void FriendsListWidget::onSucceedDeleteAGroup(const Msg_CAB2APP_DeleteContaceListRst& result)
{
    // The answer counts just while mCurrentIndex is still the group row that it names; a contact
    // row or another group ends the call here.
    if (!mCurrentIndex.isValid() || mCurrentIndex.parent().isValid() ||
        mCurrentIndex.data(kRoleId).toString() != result.Request.ContactListID)
        return;
    QStandardItem* removed = mContactTreeModel->itemFromIndex(mCurrentIndex);
    // The members go to the default section, found by its id (the name may be translated).
    if (mDefaultGroupItem && mDefaultGroupItem != removed) {
        int online = 0;
        for (int r = 0; r < removed->rowCount(); ++r) {
            // Clones are moved instead of the rows themselves: the originals stay with the removed
            // group, so the loop index and rowCount() remain right until the group is deleted.
            QStandardItem* copy = removed->child(r)->clone();
            const QString code = copy->data(kRoleStatus).toString();
            // Status 6 and 8 are left out of the online count. Example: three members, one of them
            // with status 6, turn a default section at 4 online of 10 into 6 of 13.
            if (code != QLatin1String("6") && code != QLatin1String("8"))
                ++online;
            mDefaultGroupItem->appendRow(copy);
        }
        mDefaultGroupItem->setData(mDefaultGroupItem->data(kRoleSysId).toInt() + online, kRoleSysId);
        mDefaultGroupItem->setData(mDefaultGroupItem->data(kRoleShowName).toInt() + removed->rowCount(),
                                   kRoleShowName);
    }
    // Comes after the counts, because rowCount() is still read above and this call deletes the
    // group with its remaining children.
    mContactTreeModel->removeRow(removed->row());
    // The row it pointed to no longer exists, so the index is cleared before anything can use it.
    mCurrentIndex = QModelIndex();
    onOrderFriend();
}

// ---- Details and moving friends ----

void FriendsListWidget::onFriendHeadPicTipWidget(const QModelIndex& index, bool show)
{
    IndexTipsWidget* tip = IndexTipsWidget::instance();
    if (!tip)
        return;
    if (!show || !index.isValid()) {
        tip->hide();
        return;
    }
    tip->setTipData({index.data(kRoleFacePath).toString(), index.data(kRoleShowName).toString(),
                     index.data(kRoleSignature).toString(), index.data(kRoleId).toString()});
    // Without a widget under the cursor the tip is shown where it was last.
    if (QWidget* under = QApplication::widgetAt(QCursor::pos())) {
        // Starts one tip width to the left. If that is closer than 5 pixels to the left edge of
        // the coordinates, it moves two widths right: with a width of 200 and a start point at
        // 100, -100 becomes 300.
        QPoint place = mapToGlobal(QPoint(under->x() - tip->width(), 0));
        if (place.x() < 5)
            place.setX(place.x() + 2 * tip->width());
        place.setY(QCursor::pos().y());
        tip->move(place);
    }
    tip->show();
}

void FriendsListWidget::onLookFeiendsDetails(const QString& sysID, const QString& userID)
{
    Q_UNUSED(sysID);
    // The sender tells where the request came from. For a question dialog, an add or find dialog
    // or the group list, the profile is not moved beside the active window.
    QObject* from = sender();
    bool beside = true;
    if (from) {
        // Matching the end of the class name works with or without a namespace in front and needs
        // no headers of those classes.
        const QByteArray kind = from->metaObject()->className();
        if (qobject_cast<TipDlg*>(from) || kind.endsWith("AddFriendDlg") || kind.endsWith("FindFriendDlg") ||
            kind.endsWith("GroupListWidget"))
            beside = false;
    }
    showFriendsDetails(QString(), userID, beside);
}

void FriendsListWidget::onLookFeiendsDetails_2(const QString& userID)
{
    // A profile asked for from a chat window is not moved beside the active window; any other
    // sender, or none, gets that placement.
    showFriendsDetails(QString(), userID, !qobject_cast<KovChatDlg*>(sender()));
}

void FriendsListWidget::showFriendsDetails(const QString& text, const QString& userID, bool besideActive)
{
    // One profile window per person: an open one is restored and activated, and neither loaded
    // again nor moved.
    if (QWidget* open = mFriendsDetailsDlgMap.value(userID)) {
        if (open->isMinimized())
            open->showNormal();
        open->show();
        open->activateWindow();
        return;
    }
    // Read before the profile is shown, because the profile may then be the active window itself
    // and would be placed beside itself.
    QWidget* active = QApplication::activeWindow();
    QWidget* dlg = FriendListWindows::instance()->CreateProfileDlg(userID, text, 0, QString());
    if (!dlg)
        return;
    if (mNetStatus == 1)
        CFriendMgr::GetInstance()->ReqToGetFriendInfo(userID, RequestContext());
    // Connected before the entry is made, so the map loses the pointer when the window is
    // destroyed and the next request opens a new one.
    connect(dlg, &QObject::destroyed, this, &FriendsListWidget::onRemoveFriendsDetailsDlgMap);
    mFriendsDetailsDlgMap.insert(userID, dlg);
    dlg->show();
    if (besideActive && active) {
        if (auto* frame = qobject_cast<BDialog*>(dlg))
            frame->moveBesideRect(active->geometry());
    }
}

void FriendsListWidget::onRemoveFriendsDetailsDlgMap(QObject* object)
{
    if (!object)
        return;
    // At this point the object is being destroyed, so it is compared as a pointer and not used
    // otherwise. erase() returns the next entry, which is why the loop advances by hand.
    for (auto it = mFriendsDetailsDlgMap.begin(); it != mFriendsDetailsDlgMap.end();) {
        if (it.value() == object)
            it = mFriendsDetailsDlgMap.erase(it);
        else
            ++it;
    }
}

void FriendsListWidget::onContactTreeViewRightMenu(QAction* action)
{
    if (action == actionAddFriend) {
        if (!refusedOffline(tr("您已经处于离线状态，暂时无法添加好友，请上线后再次尝试！")))
            on_findFriendButton_clicked();
    } else if (action == actionCreateGroup_2) {
        if (!refusedOffline(tr("您已经处于离线状态，暂时无法新建分组，请上线后再次尝试！")))
            onCreateGroup();
    } else if (action == actionFoldAll) {
        mContactTreeView->collapseAll();
    } else if (action == actionExpandAll) {
        mContactTreeView->expandAll();
    }
}

void FriendsListWidget::onFriendMoveToGroupMenu(QAction* action)
{
    if (refusedOffline(tr("您已经处于离线状态，暂时无法移动好友，请上线后再次尝试！")))
        return;
    // The request carries the sys id, not the user id; onMoveFriendToNewGroup() matches the answer
    // by the same role.
    const QStringList contacts{mCurrentIndex.data(kRoleSysId).toString()};
    // Undoes the doubling done for the menu: "R&&D" becomes "R&D" again and can be compared with
    // the group's displayed name.
    const QString name = action->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    const QString userID = mCurrentIndex.data(kRoleId).toString();
    QString target;
    QString source;
    // A flag of its own is needed because a group's id may be empty, so an empty source does not
    // show that the person was not found.
    bool sourceFound = false;
    for (int g = 0; g < mContactTreeModel->rowCount(); ++g) {
        QStandardItem* group = mContactTreeModel->item(g);
        if (group->data(Qt::DisplayRole).toString() == name)
            target = group->data(kRoleId).toString();
        for (int r = 0; !sourceFound && r < group->rowCount(); ++r) {
            if (group->child(r)->data(kRoleId).toString() == userID) {
                source = group->data(kRoleId).toString();
                sourceFound = true;
            }
        }
    }
    CContactSectionMgr::GetInstance()->requestMoveFriendGroup(contacts, target, source);
}

// Handles a drop reported by the tree model, which has moved nothing. There are three cases: into
// the black list, out of it, and between ordinary groups; the first two ask the user first.
void FriendsListWidget::slot_tragetGroupModelIndex(const QString& targetGroupID)
{
    if (refusedOffline(tr("您已经处于离线状态，暂时无法移动好友，请上线后再次尝试！")))
        return;
    const QModelIndex dragged = mContactTreeView->dragIndex();
    const QString source = dragged.parent().isValid() ? dragged.parent().data(kRoleId).toString() : QString();
    // A drop on the friend's own group changes nothing, so no request is sent.
    if (source == targetGroupID)
        return;
    // Copied before a question opens, since the view's pressed row can change while it is shown.
    const QString userID = dragged.data(kRoleId).toString();
    const QString showName = dragged.data(kRoleShowName).toString();
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (source != kBlackListGroupId && targetGroupID == kBlackListGroupId) {
        const QString text =
            tr("你确定把好友%1%2移至黑名单？").arg(personLink(showName, userID), activityNote(userID));
        if (askAboutPerson(text) == 1 && !userID.isEmpty())
            friends->MoveToBlackList(userID);
    } else if (source == kBlackListGroupId && targetGroupID != kBlackListGroupId) {
        const QString text =
            tr("是否将%1%2从黑名单移至好友分组，确定吗？<br>如果需要删除该用户，可以选择“删除此人”。")
                .arg(personLink(showName, userID), QString());
        if (askAboutPerson(text) == 1 && !userID.isEmpty()) {
            // Someone who is still a friend needs no more than leaving the black list; anyone else
            // is sent a new friend request as well.
            friends->RemoveFromBlackList(userID, false);
            if (!friends->isFriend(userID))
                friends->ReqToAddFriend(userID, QString());
        }
    } else {
        // The tree stays as it is for now; the row moves when onMoveFriendToNewGroup() receives
        // the answer.
        CContactSectionMgr::GetInstance()->requestMoveFriendGroup({dragged.data(kRoleSysId).toString()},
                                                                  targetGroupID, source);
    }
}

void FriendsListWidget::onMoveFriendToNewGroup(const Msg_CAB2APP_Move2ContaceListRst& result)
{
    const Move2ContactList& request = result.Request;
    if (request.DestListID.isEmpty() || request.FriendIDs.isEmpty())
        return;
    // Just the first contact of the answer is moved, which fits the requests made here, as they
    // name a single contact.
    const QString contact = request.FriendIDs.first();
    QStandardItem* source = nullptr;
    QStandardItem* target = nullptr;
    QString userID;
    for (int g = 0; g < mContactTreeModel->rowCount(); ++g) {
        QStandardItem* group = mContactTreeModel->item(g);
        const QString id = group->data(kRoleId).toString();
        if (id == request.SrcListID)
            source = group;
        if (id == request.DestListID)
            target = group;
        // The answer names the contact by sys id, while findItemByFriendID() needs the user id, so
        // the groups are searched for the matching row. The first hit ends this search, but the
        // outer loop goes on to find source and target.
        for (int r = 0; userID.isEmpty() && r < group->rowCount(); ++r) {
            if (group->child(r)->data(kRoleSysId).toString() == contact)
                userID = group->child(r)->data(kRoleId).toString();
        }
    }
    if (!source || !target || userID.isEmpty())
        return;
    QStandardItem* row = findItemByFriendID(userID).first();
    // The row must still be in the source group. If an answer comes twice, the second finds the
    // row elsewhere and stops here, before the counts change again.
    if (!row || row->parent() != source)
        return;
    // Cloned before removeRow() deletes the original; the status below is therefore read from the
    // clone.
    QStandardItem* clone = row->clone();
    source->removeRow(row->row());
    const QString code = clone->data(kRoleStatus).toString();
    // Status 6 and 8 move the member counts alone, and the row goes to the end without a new sort.
    if (code == QLatin1String("6") || code == QLatin1String("8")) {
        source->setData(source->data(kRoleShowName).toInt() - 1, kRoleShowName);
        target->appendRow(clone);
        target->setData(target->data(kRoleShowName).toInt() + 1, kRoleShowName);
    } else {
        source->setData(source->data(kRoleShowName).toInt() - 1, kRoleShowName);
        // Here the online counts move too. Example: status 7 going from a group at 2 online of 5
        // to one at 3 of 8 leaves 1 of 4 and 4 of 9.
        source->setData(qMax(0, source->data(kRoleSysId).toInt() - 1), kRoleSysId);
        target->insertRow(0, clone);
        target->setData(target->data(kRoleShowName).toInt() + 1, kRoleShowName);
        target->setData(target->data(kRoleSysId).toInt() + 1, kRoleSysId);
        // Puts the row inserted at the top into its proper place among the others.
        mContactTreeModel->sort(0, Qt::AscendingOrder);
    }
}

}  // namespace KOVXU
