// The friends tab's chat windows and incoming events: one chat window per peer, made when the user
// double-clicks a friend, when another window names a friend, or when a message or file offer
// arrives; messages and file-transfer notices routed to it; blinking heads of friends with waiting
// messages; the menus and row tools following the network status; the mail and short-message tools
// of a row; the keys of the local search.
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/ContactList/ChatDlgCalls.h"
#include "client/UI/ContactList/ContactItemRoles.h"
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/UI/Widget/IndexTipsWidget.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBContactInfo.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Friend/FriendSettings.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItem>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>

namespace KOVXU {

using namespace RCS;

int FriendsListWidget::s_flickerState = 0;
bool FriendsListWidget::s_flickerLastUp = true;

namespace {

int g_flickerShortMs = 100;
int g_flickerLongMs = 320;

// Chat kinds of setChatIdAndType.
constexpr int kChatFriend = 2;
constexpr int kChatStranger = 3;

QString BareID(const QString& account)
{
    const int at = account.indexOf(QLatin1Char('@'));
    return at < 0 ? account : account.left(at);
}

bool IsSecretary(const QString& userID)
{
    return userID == CFriendMgr::SecretaryAccount();
}

}  // namespace

void FriendsListWidget::setFlickerIntervals(int shortMs, int longMs)
{
    g_flickerShortMs = shortMs;
    g_flickerLongMs = longMs;
}

void FriendsListWidget::connectChatDlg(KovChatDlg* dlg, bool full)
{
    connect(dlg, &KovChatDlg::signalIMGetBlockedMsg, this, &FriendsListWidget::signalIMGetBlockedMsg);
    if (full) {
        connect(dlg, &KovChatDlg::signalVoipStarted, this, &FriendsListWidget::slotVoipStatusChanged);
        connect(dlg, &KovChatDlg::signalRestoreBlockedStatus, this,
                &FriendsListWidget::onRestoreTheBlockedStatus);
    }
    connect(dlg, &QObject::destroyed, this, &FriendsListWidget::onRemoveKovChatDlgMap);
    // The transfers a window starts are registered here, so that the peer's answers (accepted,
    // progress, closed) find the window that offered the file.
    ChatWindowServices* services = ChatWindowServices::instance();
    connect(services, &ChatWindowServices::FtSessionAdded, this, &FriendsListWidget::addFtSessiontoUserItem,
            Qt::UniqueConnection);
    connect(services, &ChatWindowServices::FtSessionRemoved, this, &FriendsListWidget::delFtSessiontoUserItem,
            Qt::UniqueConnection);
    connect(dlg, &KovChatDlg::signalLoolkFriendDetailsFromKovChatDlg, this,
            &FriendsListWidget::onLookFeiendsDetails_2);
    connect(dlg, &KovChatDlg::signalCreateRide8FromKovChatDlg, this,
            &FriendsListWidget::signalCreateRide8FromKovChatDlg_2);
    connect(dlg, &KovChatDlg::signalLookSelfDetailsChatDlg, this,
            &FriendsListWidget::signalLookSelfDetailsFriendListWidget);
    connect(dlg, &KovChatDlg::signalShareFriendChatDlg, this,
            &FriendsListWidget::signalShareFriendListWidget);
    connect(dlg, &KovChatDlg::signalShareBroadcastChatDlg, this,
            &FriendsListWidget::signalShareBroadcastListWidget);
    connect(this, &FriendsListWidget::signalFriendsInformationChanged, dlg,
            &KovChatDlg::onFriendInformationChanged);
    connect(dlg, &KovChatDlg::requestAddStrangerAsFriend, this,
            &FriendsListWidget::requestAddStrangerAsFriend);
}

void FriendsListWidget::AddChatDlg(const QString& userID, KovChatDlg* dlg)
{
    if (!dlg || mKovChatDlgMap.contains(userID))
        return;
    mKovChatDlgMap.insert(userID, dlg);
    connectChatDlg(dlg, true);
}

void FriendsListWidget::hideHeadTip()
{
    IndexTipsWidget* tip = IndexTipsWidget::instance();
    if (tip && tip->isVisible())
        tip->hide();
}

void FriendsListWidget::onDoubleClickedViewItem(const QModelIndex& index)
{
    if (!index.isValid() || !index.parent().isValid())
        return;
    if (!mContactTreeView->isExpanded(index.parent()))
        mContactTreeView->expand(index.parent());
    if (index.data(kRoleItemType).toString().contains(kTypeUnconfirmed)) {
        showFriendsDetails(QString(), index.data(kRoleId).toString(), true);
        return;
    }
    const QString userID = index.data(kRoleId).toString();
    if (mKovChatDlgMap.contains(userID)) {
        if (KovChatDlg* open = mKovChatDlgMap.value(userID))
            emit signal_onDoubleClickedFriendViewItem(userID, open);
    } else {
        KovChatDlg* dlg = FriendListWindows::instance()->CreateChatDlg(userID);
        if (dlg) {
            dlg->onSetVoipCallButtonEnabled(!mVoipBusy);
            dlg->setFriendSysID(index.data(kRoleSysId).toString());
            mKovChatDlgMap.insert(userID, dlg);
            dlg->setChatIdAndType(userID, kChatFriend);
            dlg->setTartetAccount(userID);
            dlg->setTitleData({userID, index.data(kRoleFacePath).toString(),
                               index.data(kRoleShowName).toString(), index.data(kRoleSignature).toString()});
            connectChatDlg(dlg, true);
            if (dlg->isBlacklisted())
                dlg->showMessageHistory();
            emit signal_onDoubleClickedFriendViewItem(userID, dlg);
        }
    }
    hideHeadTip();
}

void FriendsListWidget::slot_openChatDlg(const QString& userID)
{
    if (!userID.isEmpty())
        emit signal_onDoubleClickedFriendViewItem(userID, isCatDlgContains(userID));
}

void FriendsListWidget::slot_chatWithGMebmber(const QString& userID)
{
    QStandardItem* row = findItemByFriendID(userID).first();
    if (!row)
        return;
    mContactTreeView->setCurrentIndex(row->index());
    onDoubleClickedViewItem(row->index());
}

void FriendsListWidget::OpenFriendDlg(const QString& userID)
{
    if (userID.isEmpty())
        return;
    if (KovChatDlg* open = mKovChatDlgMap.value(userID)) {
        emit signal_onDoubleClickedFriendViewItem(userID, open);
    } else if (KovChatDlg* dlg = FriendListWindows::instance()->CreateChatDlg(userID)) {
        CFriendSummary summary = CFriendMgr::GetInstance()->GetFriendSummaryInfo(userID);
        dlg->onSetVoipCallButtonEnabled(!mVoipBusy);
        dlg->setFriendSysID(summary.m_strSysID);
        mKovChatDlgMap.insert(userID, dlg);
        dlg->setChatIdAndType(userID, kChatFriend);
        dlg->setTartetAccount(userID);
        dlg->setTitleData({userID, summary.GetFacePath(), summary.GetShowName(), summary.m_strSignature});
        connectChatDlg(dlg, true);
        emit signal_onDoubleClickedFriendViewItem(userID, dlg);
    }
    hideHeadTip();
}

bool FriendsListWidget::openChatDlgByAccount(const QString& account)
{
    const QString userID = BareID(account);
    CFriendMgr* friends = CFriendMgr::GetInstance();
    CFriendSummary summary = friends->GetFriendSummaryInfo(userID);
    if (!mKovChatDlgMap.contains(userID)) {
        const bool stranger = !IsSecretary(userID) && !DBContactInfo::DB_SNS_IsMyFriend(userID);
        if (stranger && !friends->GetStrangerSummaryInfo(userID, summary))
            return true;
        KovChatDlg* dlg = FriendListWindows::instance()->CreateChatDlg(userID);
        if (!dlg)
            return true;
        dlg->setFriendSysID(summary.m_strSysID);
        dlg->setChatIdAndType(userID, stranger ? kChatStranger : kChatFriend);
        dlg->setTartetAccount(userID);
        dlg->setDisplayName(summary.GetShowName());
        dlg->setFriendHeadPic(summary.m_strFacePath, true);
        if (stranger)
            CallChatSlot(dlg, "queryStrangerNoticeSetting");
        mKovChatDlgMap.insert(userID, dlg);
        connectChatDlg(dlg, false);
    }
    currentCatDlgShow(userID);
    return true;
}

KovChatDlg* FriendsListWidget::isCatDlgContains(const QString& account) const
{
    return mKovChatDlgMap.value(BareID(account));
}

void FriendsListWidget::currentCatDlgShow(const QString& account)
{
    const QString userID = BareID(account);
    if (KovChatDlg* open = mKovChatDlgMap.value(userID)) {
        if (!open->isVisible())
            open->show();
        return;
    }
    if (mKovChatDlgMap.contains(userID))
        return;
    CFriendMgr* friends = CFriendMgr::GetInstance();
    const bool stored = DBContactInfo::DB_SNS_IsMyFriend(userID);
    RCS_LOG(3, "KOVXU::FriendsListWidget::currentCatDlgShow", "DBContactInfo::DB_SNS_IsMyFriend 返回值：%d",
            stored ? 1 : 0);
    CFriendSummary summary;
    const bool asFriend = stored || IsSecretary(userID);
    if (asFriend)
        summary = friends->GetFriendSummaryInfo(userID);
    else
        friends->GetStrangerSummaryInfo(userID, summary);
    if (summary.m_strUserID.isEmpty())
        return;
    KovChatDlg* dlg = FriendListWindows::instance()->CreateChatDlg(userID);
    if (!dlg)
        return;
    dlg->setFriendSysID(summary.m_strSysID);
    if (!asFriend)
        CallChatSlot(dlg, "queryStrangerNoticeSetting");
    dlg->setChatIdAndType(userID, stored ? kChatFriend : kChatStranger);
    dlg->setTartetAccount(userID);
    dlg->setTitleData({userID, summary.m_strFacePath, summary.GetShowName(), summary.m_strSignature});
    connectChatDlg(dlg, true);
    mKovChatDlgMap.insert(userID, dlg);
    dlg->show();
}

bool FriendsListWidget::onRecvIMMessage(const CMessage& message)
{
    const QString userID = BareID(message.m_fromMessagePartner.GetUserID());
    CFriendMgr* friends = CFriendMgr::GetInstance();
    CFriendSummary summary = friends->GetFriendSummaryInfo(userID);
    CFriendSummary stranger;
    const bool storedStranger = friends->GetStrangerSummaryInfo(userID, stranger);
    QString name = summary.GetShowName();
    if (summary.m_strUserID.isEmpty() || name.isEmpty())
        name = storedStranger ? stranger.GetShowName() : userID;

    if (KovChatDlg* open = mKovChatDlgMap.value(userID)) {
        if (open->isHidden())
            open->show();
        if (!open->appendRecvMessage(message, name)) {
            mKovChatDlgMap.remove(userID);
            return false;
        }
        return true;
    }
    const bool isFriend = IsSecretary(userID) || DBContactInfo::DB_SNS_IsMyFriend(userID);
    // A message from someone who is neither a friend nor a stored stranger has no window to go to:
    // it is reported as not taken, so the caller keeps it instead of losing it.
    if (!isFriend && !storedStranger)
        return false;
    const CFriendSummary& peer = isFriend ? summary : stranger;
    KovChatDlg* dlg = FriendListWindows::instance()->CreateChatDlg(userID);
    if (!dlg)
        return false;
    dlg->setFriendSysID(peer.m_strSysID);
    dlg->setChatIdAndType(userID, isFriend ? kChatFriend : kChatStranger);
    dlg->setTartetAccount(userID);
    dlg->setDisplayName(peer.GetShowName());
    dlg->setFriendHeadPic(peer.m_strFacePath, true);
    dlg->setSignature(peer.m_strSignature);
    if (!isFriend)
        CallChatSlot(dlg, "queryStrangerNoticeSetting");
    mKovChatDlgMap.insert(userID, dlg);
    connectChatDlg(dlg, true);
    return dlg->appendRecvMessage(message, peer.GetShowName().isEmpty() ? name : peer.GetShowName());
}

void FriendsListWidget::onRecvFileInvite(const MessageFileInvite& invite)
{
    const QString userID = BareID(invite.m_strFrom);
    if (userID.isEmpty())
        return;
    if (KovChatDlg* open = mKovChatDlgMap.value(userID)) {
        open->appendFileTSWidget(invite);
        return;
    }
    if (mKovChatDlgMap.contains(userID))
        return;
    KovChatDlg* dlg = FriendListWindows::instance()->CreateChatDlg(userID);
    if (!dlg)
        return;
    CFriendSummary summary = CFriendMgr::GetInstance()->GetFriendSummaryInfo(userID);
    dlg->onSetVoipCallButtonEnabled(!mVoipBusy);
    dlg->setFriendSysID(summary.m_strSysID);
    mKovChatDlgMap.insert(userID, dlg);
    dlg->setChatIdAndType(userID, kChatFriend);
    dlg->setTartetAccount(userID);
    dlg->setDisplayName(summary.GetShowName().isEmpty() ? userID : summary.GetShowName());
    dlg->setFriendHeadPic(summary.m_strFacePath, true);
    dlg->setSignature(summary.m_strSignature);
    dlg->appendFileTSWidget(invite);
    connectChatDlg(dlg, true);
}

void FriendsListWidget::onRecvFileAccepted(const MessageFileAcceptedNotify& notice)
{
    if (mKovChatDlgMap.isEmpty())
        return;
    if (KovChatDlg* dlg = mKovChatDlgMap.value(mFtSessionMap.value(notice.m_strSessionId))) {
        dlg->activateWindow();
        dlg->RecvFtAcceptedNotify(notice);
    }
}

void FriendsListWidget::onRecvCloseFileTrans(const MessageCloseFileTransNotify& notice)
{
    if (mFtSessionMap.isEmpty()) {
        RCS_LOG(3, "KOVXU::FriendsListWidget::onRecvCloseFileTrans", "session:%s",
                qPrintable(notice.m_strSessionId));
        return;
    }
    const QString userID = mFtSessionMap.value(notice.m_strSessionId);
    if (!userID.isEmpty())
        CFriendMgr::GetInstance()->StartFriendHermitTimer(userID);
    if (KovChatDlg* dlg = mKovChatDlgMap.value(userID)) {
        dlg->activateWindow();
        dlg->RecvFtCloseNotify(notice);
    }
    mFtSessionMap.remove(notice.m_strSessionId);
}

void FriendsListWidget::onRecvFileState(const MessageFileState& notice)
{
    if (mFtSessionMap.isEmpty() || mKovChatDlgMap.isEmpty())
        return;
    if (KovChatDlg* dlg = mKovChatDlgMap.value(mFtSessionMap.value(notice.m_strSessionId)))
        dlg->RecvFtStateNotify(notice);
}

void FriendsListWidget::onRecvFileOffersDeclined(const QString& from)
{
    // The peer's offers that were taken have opened the window; without one nobody is told.
    if (KovChatDlg* dlg = mKovChatDlgMap.value(BareID(from)))
        dlg->FileOffersDeclined();
}

void FriendsListWidget::onRemoveKovChatDlgMap(QObject* object)
{
    if (!object)
        return;
    for (auto it = mKovChatDlgMap.begin(); it != mKovChatDlgMap.end();) {
        if (static_cast<QObject*>(it.value()) == object)
            it = mKovChatDlgMap.erase(it);
        else
            ++it;
    }
}

void FriendsListWidget::ForceCloseDlg()
{
    const QMap<QString, KovChatDlg*> windows = mKovChatDlgMap;
    for (KovChatDlg* dlg : windows) {
        if (dlg)
            dlg->ForceClose();
    }
}

void FriendsListWidget::ForceCloseDlg(const QString& userID)
{
    const char* where = "KOVXU::FriendsListWidget::ForceCloseDlg";
    if (userID.isEmpty()) {
        RCS_LOG(1, where, "%s", "强制删除某个指定的窗口时，传入的UserId为空");
        return;
    }
    if (!mKovChatDlgMap.contains(userID)) {
        RCS_LOG(1, where, "%s", "强制删除某个指定的窗口时，发现该窗口不在维护列表中");
        return;
    }
    KovChatDlg* dlg = mKovChatDlgMap.value(userID);
    if (!dlg) {
        RCS_LOG(1, where, "%s", "强制删除某个指定的窗口时，指针为空");
        return;
    }
    dlg->ForceClose();
    dlg->close();
}

void FriendsListWidget::onButtonClickIcon(const QModelIndex& index, const QString& which)
{
    const QString userID = index.data(kRoleId).toString();
    if (which == QLatin1String("0")) {
        CFriendDetailInfo detail;
        CFriendMgr::GetInstance()->GetFriendDetailInfo(userID, detail);
        QString mail = detail.m_strEmail;
        if (mail.isEmpty())
            mail = userID + QLatin1Char('@') + GetOperatorMailDomain();
        // The token and the address travel as encoded query values, so an address from the server
        // cannot add parameters or change the page; the base is the configured web-mail address.
        QUrl url(UrlConfigMap::GetEmailPcWebUrl() + QStringLiteral("auth/zorv/"));
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("_token"),
                           QString::fromLatin1(QUrl::toPercentEncoding(CUser::GetInstance()->GetToken())));
        query.addQueryItem(QStringLiteral("_page"), QStringLiteral("compose"));
        query.addQueryItem(QStringLiteral("_to"), QString::fromLatin1(QUrl::toPercentEncoding(mail)));
        url.setQuery(query);
        FriendListWindows::instance()->OpenUrl(url);
    } else if (which == QLatin1String("1")) {
        showShortMessageDlg(userID, index.data(kRoleShowName).toString());
    }
}

void FriendsListWidget::showShortMessageDlg(const QString& id, const QString& name)
{
    if (QWidget* open = mFSendDlgMap.value(id)) {
        if (open->isMinimized())
            open->showNormal();
        open->activateWindow();
        return;
    }
    QWidget* dlg = FriendListWindows::instance()->CreateShortMessageDlg(name, id);
    if (!dlg)
        return;
    mFSendDlgMap.insert(id, dlg);
    connect(dlg, &QObject::destroyed, this, &FriendsListWidget::onRemovemFSendDlgMap);
    dlg->show();
}

void FriendsListWidget::onRemovemFSendDlgMap(QObject* object)
{
    if (!object)
        return;
    for (auto it = mFSendDlgMap.begin(); it != mFSendDlgMap.end();) {
        if (it.value() == object)
            it = mFSendDlgMap.erase(it);
        else
            ++it;
    }
}

void FriendsListWidget::slot_SendShortMessageOrEmailFromRecentRecord(const QString& userID, int kind)
{
    QStandardItem* row = findItemByFriendID(userID).first();
    if (!row)
        return;
    if (kind == 0)
        onButtonClickIcon(row->index(), QStringLiteral("1"));
    else if (kind == 1)
        onButtonClickIcon(row->index(), QStringLiteral("0"));
}

void FriendsListWidget::openShortMessageDlg(const QString& id, const QString& name, int kind)
{
    if (id.isEmpty() || kind < 1 || kind > 3)
        return;
    QString shown = name;
    if (kind == 3 && shown.isEmpty())
        shown = CFriendMgr::GetInstance()->GetFriendSummaryInfo(id).GetShowName();
    showShortMessageDlg(id, shown);
}

void FriendsListWidget::AddFriendRequest(const QString& userID)
{
    if (CFriendMgr::GetInstance()->isFriend(userID)) {
        auto* box = new XMessageBox(this);
        box->setTitle(tr("提示"));
        box->setText(tr("该用户已经是您的好友！"));
        box->setSingleButton();
        box->setIconType(0);
        FriendListWindows::instance()->Exec(box);
        delete box;
        return;
    }
    CFriendMgr::GetInstance()->ReqToAddFriend(userID, QString());
}

void FriendsListWidget::requestAddStrangerAsFriend(const QString& userID)
{
    if (!userID.isEmpty())
        CFriendMgr::GetInstance()->ReqToAddFriend(userID, QString());
}

void FriendsListWidget::addSplashItem(const QString& userID)
{
    mSplashList.append(userID);
    if (mSplashList.size() == 1)
        slotFlicker();
}

void FriendsListWidget::removeSplashItem(const QString& userID)
{
    if (!mSplashList.contains(userID))
        return;
    mSplashList.removeAll(userID);
    const QList<QStandardItem*> rows = findItemByFriendID(userID);
    if (rows.first() && rows.last()) {
        rows.first()->setData(0, kRoleShake);
        rows.last()->setData(0, kRoleShake);
    }
}

void FriendsListWidget::slotFlicker()
{
    if (mSplashList.isEmpty() || !isVisible())
        return;
    int interval = g_flickerLongMs;
    if (s_flickerState == 0) {
        s_flickerState = s_flickerLastUp ? -1 : 1;
        interval = g_flickerShortMs;
    } else if (s_flickerState == 1) {
        s_flickerState = 0;
        s_flickerLastUp = true;
    } else {
        s_flickerState = 0;
        s_flickerLastUp = false;
    }
    const QStringList ids = mSplashList;
    for (const QString& id : ids) {
        const QList<QStandardItem*> rows = findItemByFriendID(id);
        if (!rows.first() || !rows.last())
            continue;
        if (!mContactTreeView->isExpanded(rows.last()->index())) {
            if (s_flickerState == 1)
                rows.last()->setData(1, kRoleShake);
            else if (s_flickerState == -1)
                rows.last()->setData(0, kRoleShake);
        } else {
            rows.first()->setData(s_flickerState, kRoleShake);
            rows.last()->setData(0, kRoleShake);
        }
    }
    QTimer::singleShot(interval, this, &FriendsListWidget::slotFlicker);
}

void FriendsListWidget::showEvent(QShowEvent* event)
{
    if (!mSplashList.isEmpty())
        QTimer::singleShot(0, this, &FriendsListWidget::slotFlicker);
    QWidget::showEvent(event);
}

void FriendsListWidget::slot_NetworkStatus(int status)
{
    mNetStatus = status;
    const bool up = status == 1;
    findFriendButton->setEnabled(up);
    findFriendButton->setStyleSheet(up ? QStringLiteral("#findFriendButton{color:#F46F2C;}")
                                       : QStringLiteral("#findFriendButton{color:gray;}"));
    for (QAction* action : mGroupRightMenu->actions())
        action->setEnabled(up);
    for (QAction* action : mFriendsRightMenu->actions())
        action->setEnabled(up || action == actionLookDetails);
    for (QAction* action : mContactTreeViewRightMenu->actions())
        action->setEnabled(up || action == actionFoldAll || action == actionExpandAll);
    if (mContactTreeModel) {
        for (int g = 0; g < mContactTreeModel->rowCount(); ++g) {
            QStandardItem* group = mContactTreeModel->item(g);
            for (int r = 0; r < group->rowCount(); ++r)
                group->child(r)->setData(up, kRoleNetUp);
        }
    }
    if (!up)
        onCancelVoIPCall();
}

void FriendsListWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (searchListWidget->count() > 0) {
                searchListWidget->grabKeyboard();
                searchListWidget->setCurrentRow(0);
            }
            return;
        case Qt::Key_Enter:
        case Qt::Key_Return:
            if (searchListWidget->isVisible())
                slotOnSearchListWidgetClicked(searchListWidget->currentItem());
            break;
        case Qt::Key_Escape:
            searchListWidget->hide();
            searchListWidget->clear();
            searchLocalLineEdit->clear();
            searchLocalLineEdit->clearFocus();
            break;
        default:
            break;
    }
    searchListWidget->releaseKeyboard();
}

}  // namespace KOVXU
