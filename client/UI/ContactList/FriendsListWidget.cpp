/*
 * Wires the friends tab to the rest of the program and offers the look-ups its other methods rely
 * on. The constructor connects the managers for friends, sections, pictures and file transfers to
 * the slots, then builds the tree model, menus and search list. A login or a change of sections
 * leads to a full Refresh, while single events find their row by ID and change just that. The
 * look-up uses an index that model signals mark stale and the next search rebuilds. Row order
 * comes from text keys, made of a rank and the pinyin of the name.
 */
#include "client/UI/ContactList/FriendsListWidget.h"

#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/ContactList/ContactItemRoles.h"
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/Widget/Voip/VoipCallServices.h"
#include "client/core/GbkText.h"
#include "client/core/pinyin/Pinyin.h"
#include "client/logic/ContactSection/CContactSectionMgr.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/services/CAB/FaceManager.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegExpValidator>
#include <QtGui/QStandardItem>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>

namespace KOVXU {

// Set by the constructor and reset by the destructor, so it is null whenever no friends list
// exists.
FriendsListWidget* FriendsListWidget::s_instance = nullptr;

// setupUi has to come first because it creates the tree view, the search field and the actions
// that intializeUI uses at the end.
FriendsListWidget::FriendsListWidget(QWidget* parent) : QWidget(parent, Qt::WindowFlags())
{
    setupUi(this);
    s_instance = this;
    mKovChatDlgMap.clear();
    // The chat windows' call panels record their calls here.
    VoipCallServices::setFriendListHooks(
        [this](int session, const QString& peer) { addVoIPSessiontoUserItem(session, peer); },
        [this](int session) { delVoIPSessiontoUserItem(session); },
        [this](int session, const QString& peer, int role) { CllerInitVoIPData(session, peer, role); });

    CFriendMgr* friends = CFriendMgr::GetInstance();
    connect(friends, &CFriendMgr::signalFriendListChanged, this,
            &FriendsListWidget::onFriendSetionInfoChanged);
    connect(friends, &CFriendMgr::signalAddRespones, this, &FriendsListWidget::onAddFriendRespones);
    connect(CFaceManager::GetInstance(), &CFaceManager::SignalFacePath, this,
            &FriendsListWidget::onFaceDownloadResult);
    connect(CUser::GetInstance(), &CUser::SigGetMyNumIsRNSection, this,
            &FriendsListWidget::ReflashFriendListAfterGetMyDetail);
    // Connects a signal to a signal: emitting signalUpdateSessionList makes the friend manager
    // emit its own refresh signal, with no slot in between.
    connect(this, &FriendsListWidget::signalUpdateSessionList, friends,
            &CFriendMgr::signalToRefreshRecentSessionList);
    connect(friends, &CFriendMgr::signalSetBlackListResp, this, &FriendsListWidget::OnSetBlackList);
    connect(friends, &CFriendMgr::signalGetBlackListResp, this, &FriendsListWidget::OnGetBlackList);
    // The widget listens to itself: the static StrangerBlackListCallBack can only emit, and this
    // connection brings the details to the row.
    connect(this, &FriendsListWidget::signal_StrangerBlackList, this,
            &FriendsListWidget::OnUpdateStangerBlackList);
    connect(friends, &CFriendMgr::signalDeleteFriendRsp, this, &FriendsListWidget::onSucceedDeleteFriend);
    connect(friends, &CFriendMgr::signalDeleteFriend, this, &FriendsListWidget::onSucceedWasDeletedFromOther);
    // Stands between the friend manager and the tree: summary changes go into Change and come out
    // through this function, paced by kViewPeriodMs, instead of each one reaching the rows
    // directly.
    mSummaryThrottle = new SummaryThrottle(
        [this](const QString& userID, const CFriendSummary& summary) {
            onFriendSummaryChanged(userID, summary);
        },
        SummaryThrottle::kViewPeriodMs, this);
    connect(friends, &CFriendMgr::signalFriendSummaryChanged, mSummaryThrottle, &SummaryThrottle::Change);
    connect(friends, &CFriendMgr::signalNewFriendAdding, this, &FriendsListWidget::onNewFriendAdding);
    connect(friends, &CFriendMgr::signalNewFriendAdded, this, &FriendsListWidget::onNewFriendNeedAdd);
    connect(friends, &CFriendMgr::signalEditFriendRst, this,
            &FriendsListWidget::onSucceedAlterFriendNotesInfo);
    CContactSectionMgr* sections = CContactSectionMgr::GetInstance();
    connect(sections, &CContactSectionMgr::signalCreateGroupSucceed, this,
            &FriendsListWidget::onSucceedCreateAGroup);
    connect(sections, &CContactSectionMgr::signalUpdateGroupSucceed, this,
            [this](const Msg_CAB2APP_UpdateContaceListRst& result) { onSucceedUpdateGroupName(result); });
    connect(sections, &CContactSectionMgr::signalDeleteGroupSucceed, this,
            [this](const Msg_CAB2APP_DeleteContaceListRst& result) { onSucceedDeleteAGroup(result); });
    connect(sections, &CContactSectionMgr::signalMoveFriendGroupSucceed, this,
            [this](const Msg_CAB2APP_Move2ContaceListRst& result) { onMoveFriendToNewGroup(result); });
    MessageManager* transfers = MessageManager::GetInstance();
    connect(transfers, &MessageManager::signalRecvFileAccepted, this, &FriendsListWidget::onRecvFileAccepted);
    connect(transfers, &MessageManager::signalRecvCloseFileTrans, this,
            &FriendsListWidget::onRecvCloseFileTrans);
    connect(transfers, &MessageManager::signalRecvFileState, this, &FriendsListWidget::onRecvFileState);
    connect(transfers, &MessageManager::signalRecvFileOffersDeclined, this,
            &FriendsListWidget::onRecvFileOffersDeclined);
    // A burst of presence changes (the presences that arrive at login) re-sorts once, after the
    // burst.
    mSortCoalescer = new SortCoalescer([this] { onOrderFriend(); }, this);
    // Comes last, so the tree model does not exist while the connections are being made; look-ups
    // and sorting test for a null model for that reason.
    intializeUI();
}

FriendsListWidget::~FriendsListWidget()
{
    s_instance = nullptr;
    // The hooks captured this, so they are replaced by empty functions before any chat window is
    // closed. A call ending during the close would otherwise call into a widget that is being
    // destroyed.
    VoipCallServices::setFriendListHooks({}, {}, {});
    // The program is ending: a running call and the transfers end without a question, as the
    // main window's quit does after its one question.
    for (KovChatDlg* dlg : mKovChatDlgMap.values()) {
        if (dlg) {
            // Cut off first, so that closing the window cannot run slots of this object while it
            // is being taken apart.
            disconnect(dlg, nullptr, this, nullptr);
            dlg->ForceClose();
        }
    }
    for (const QMap<QString, QWidget*>* map : {&addDlgMap, &mFriendsDetailsDlgMap, &mFSendDlgMap}) {
        // A copy of the values, so the loop does not depend on the map staying unchanged while
        // windows close.
        const QList<QWidget*> windows = map->values();
        for (QWidget* w : windows) {
            if (w) {
                disconnect(w, nullptr, this, nullptr);
                w->close();
            }
        }
    }
    // The list is also a child of this widget. Deleting it here takes it out of the parent's
    // children, so the base destructor does not delete it a second time.
    delete searchListWidget;
    searchListWidget = nullptr;
}

void FriendsListWidget::intializeUI()
{
    mContactTreeModel = new RCS::ContactTreeModel(this);
    mContactTreeView->setModel(mContactTreeModel);
    // Makes the sort compare kRoleSortKey rather than the visible text, which for groups and the
    // secretary would give another order.
    mContactTreeModel->setSortRole(RCS::kRoleSortKey);
    // Needs the model created above and must come before the first row is inserted, so that no
    // change goes unnoticed by the index.
    watchRowIndex();
    connect(mContactTreeView, &QAbstractItemView::doubleClicked, this,
            &FriendsListWidget::onDoubleClickedViewItem);
    connect(mContactTreeView, &QWidget::customContextMenuRequested, this,
            &FriendsListWidget::onContactTreeViewCustomContextMenuRequested);
    connect(mContactTreeView, &RCS::ContactTreeView::buttonClicked, this,
            &FriendsListWidget::onButtonClickIcon);
    connect(mContactTreeView, &RCS::ContactTreeView::iconTipRequested, this,
            &FriendsListWidget::onFriendHeadPicTipWidget);
    connect(mContactTreeModel, &RCS::ContactTreeModel::signals_tragetGroupModelIndex, this,
            &FriendsListWidget::slot_tragetGroupModelIndex);

    mGroupRightMenu = new QMenu(this);
    mGroupRightMenu->addAction(actionCreateGroup);
    mGroupRightMenu->addAction(actionUpdateGroupName);
    mGroupRightMenu->addAction(actionRemoveGroup);
    mFriendsRightMenu = new QMenu(this);
    mMoveToMenu = new QMenu(tr("移动到"), this);
    mContactTreeViewRightMenu = new QMenu(this);
    mContactTreeViewRightMenu->addAction(actionAddFriend);
    mContactTreeViewRightMenu->addAction(actionCreateGroup_2);
    mContactTreeViewRightMenu->addAction(actionFoldAll);
    mContactTreeViewRightMenu->addAction(actionExpandAll);
    connect(mGroupRightMenu, &QMenu::triggered, this, &FriendsListWidget::onGroupRightMenuTriggered);
    connect(mFriendsRightMenu, &QMenu::triggered, this, &FriendsListWidget::onFriendsRightMenuTriggered);
    connect(mMoveToMenu, &QMenu::triggered, this, &FriendsListWidget::onFriendMoveToGroupMenu);
    connect(mContactTreeViewRightMenu, &QMenu::triggered, this,
            &FriendsListWidget::onContactTreeViewRightMenu);

    intializeSearchLocalFriendListWidget();
    // The pattern refuses a leading space but allows spaces later: " li" cannot be typed, "li "
    // can. An empty field does not match either, but counts as unfinished input, so the text can
    // still be deleted.
    searchLocalLineEdit->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^(?! ).+$"), Qt::CaseSensitive), this));
}

void FriendsListWidget::intializeSearchLocalFriendListWidget()
{
    searchListWidget = new QListWidget(this);
    // Gives the focus to the search field when the list is clicked. Without it the click would
    // take the focus away, and eventFilter would hide the list on FocusOut.
    searchListWidget->setFocusProxy(searchLocalLineEdit);
    searchListWidget->setObjectName(QStringLiteral("searchListWidget"));
    searchListWidget->setMaximumHeight(200);
    searchListWidget->setIconSize(QSize(20, 20));
    searchListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    searchListWidget->setTextElideMode(Qt::ElideMiddle);
    searchListWidget->setSpacing(2);
    // Every result row is one line beside a 20 x 20 picture: the list lays out thousands of them
    // from the first row's size instead of measuring each text.
    searchListWidget->setUniformItemSizes(true);
    searchListWidget->hide();
    // Installed only after the list exists, because eventFilter uses the list as soon as the field
    // loses focus.
    searchLocalLineEdit->installEventFilter(this);
    connect(searchListWidget, &QListWidget::itemPressed, this,
            &FriendsListWidget::slotOnSearchListWidgetClicked);
    connect(searchLocalLineEdit, &QLineEdit::textChanged, this, &FriendsListWidget::slotSearchLocalFriends);
}

// Watches the search field and closes the search when the focus leaves it. It never consumes the
// event: the base version returns false, so the field handles it as usual.
bool FriendsListWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == searchLocalLineEdit) {
        if (event->type() == QEvent::FocusOut)
            searchListWidget->hide();
        // Tested on each event of the field, not just on FocusOut. Clearing emits textChanged,
        // which runs the search again with empty text; the emptiness test keeps later events from
        // clearing repeatedly.
        if (!searchLocalLineEdit->hasFocus() && !searchLocalLineEdit->text().isEmpty())
            searchLocalLineEdit->clear();
    }
    return QObject::eventFilter(watched, event);
}

// Returns two entries in any case, the row and its group, or two nulls when the ID is unknown, so
// callers may take first() without a size check. Strangers are left out. The pointers are good
// only until the tree changes, so look them up again rather than keep them.
QList<QStandardItem*> FriendsListWidget::findItemByFriendID(const QString& userID) const
{
    if (!mContactTreeModel)
        return {nullptr, nullptr};
    if (!mRowsByIdValid) {
        // The first row of an id in tree order wins, as a walk of the tree would find it.
        mRowsById.clear();
        for (int g = 0; g < mContactTreeModel->rowCount(); ++g) {
            QStandardItem* group = mContactTreeModel->item(g);
            if (!group || group == mStrangerGroupItem)
                continue;
            for (int r = 0; r < group->rowCount(); ++r) {
                QStandardItem* row = group->child(r);
                if (!row)
                    continue;
                const QString id = row->data(RCS::kRoleId).toString();
                // insert would replace an earlier entry, so the test is what keeps the first row.
                // If an ID stood in a section and in the black list, the section would win once
                // the tree is sorted.
                if (!mRowsById.contains(id))
                    mRowsById.insert(id, {row, group});
            }
        }
        mRowsByIdValid = true;
    }
    const auto found = mRowsById.constFind(userID);
    if (found == mRowsById.constEnd())
        return {nullptr, nullptr};
    return {found->first, found->second};
}

void FriendsListWidget::watchRowIndex()
{
    // Any change of the tree's rows, their order or a row's id makes the index of rows by id
    // stale; it is rebuilt at the next look-up. Other changes of a row (its picture, presence or
    // text) leave it as it is.
    const auto stale = [this] { mRowsByIdValid = false; };
    connect(mContactTreeModel, &QAbstractItemModel::rowsInserted, this, stale);
    // Marked stale both before and after a removal: a look-up made by another listener in between
    // would rebuild the index with the rows that are about to go.
    connect(mContactTreeModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, stale);
    connect(mContactTreeModel, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(mContactTreeModel, &QAbstractItemModel::rowsMoved, this, stale);
    connect(mContactTreeModel, &QAbstractItemModel::modelAboutToBeReset, this, stale);
    connect(mContactTreeModel, &QAbstractItemModel::modelReset, this, stale);
    connect(mContactTreeModel, &QAbstractItemModel::layoutChanged, this, stale);
    connect(mContactTreeModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                // An empty list of roles means in Qt that anything may have changed, so it counts
                // like a change of the ID. A change reported for kRoleFacePath alone keeps the
                // index.
                if (roles.isEmpty() || roles.contains(RCS::kRoleId))
                    mRowsByIdValid = false;
            });
}

// Walks the top level and returns the first group with this ID. An empty ID finds the unconfirmed
// group, if there is one, because that group stores its empty section ID.
QStandardItem* FriendsListWidget::findGroupItemByID(const QString& groupID) const
{
    if (!mContactTreeModel)
        return nullptr;
    for (int g = 0; g < mContactTreeModel->rowCount(); ++g) {
        QStandardItem* group = mContactTreeModel->item(g);
        if (group && group->data(RCS::kRoleId).toString() == groupID)
            return group;
    }
    return nullptr;
}

// Collects the sections a friend can be moved to: all groups but its own, the unconfirmed, the
// strangers and the black list. index must be a friend's row, as its parent tells the own group;
// for a top-level index the parent row is -1 and no group is left out as the own one.
void FriendsListWidget::getGroupNameAction(const QModelIndex& index, QStringList& names) const
{
    names.clear();
    if (!mContactTreeModel)
        return;
    const int own = index.parent().row();
    for (int g = 0; g < mContactTreeModel->rowCount(); ++g) {
        QStandardItem* group = mContactTreeModel->item(g);
        if (g == own || group == mUnconfirmedGroupItem || group == mStrangerGroupItem ||
            group == mBlackListGroupItem)
            continue;
        names.append(group->data(Qt::DisplayRole).toString());
    }
}

void FriendsListWidget::onOrderFriend()
{
    if (mContactTreeModel)
        mContactTreeModel->sort(0, Qt::AscendingOrder);
}

// Turns a status code into the two-digit rank that starts a sort key. The ranks have equal length,
// so they order correctly as text: 2, 7, 4, 1, 5, 9, 3, 10, then all else. Code "10" gives "71",
// just behind "70" for code 3; "8", an unlisted number or text that is no number gives "80".
QString FriendsListWidget::statusForPriority(const QString& code)
{
    bool ok = false;
    const int value = code.toInt(&ok);
    if (!ok)
        return QStringLiteral("80");
    switch (value) {
        case 1:
            return QStringLiteral("40");
        case 2:
            return QStringLiteral("10");
        case 3:
            return QStringLiteral("70");
        case 4:
            return QStringLiteral("30");
        case 5:
            return QStringLiteral("50");
        case 7:
            return QStringLiteral("20");
        case 9:
            return QStringLiteral("60");
        case 10:
            return QStringLiteral("71");
        default:
            return QStringLiteral("80");
    }
}

// Says how a status change affects the online count: 1 when the friend came online, 2 when it went
// offline, 3 for a change between codes other than 6 and 8, and 0 for no difference. "8" to "1"
// gives 1, "1" to "8" gives 2, "1" to "2" gives 3, and "6" to "8" gives 0.
int FriendsListWidget::isStatusChanged(const QString& oldCode, const QString& newCode)
{
    if (oldCode == newCode)
        return 0;
    const QString both = oldCode + newCode;
    // Looks for the digits in both codes joined together, for example "12" for 1 and 2. This works
    // because no code from 0 to 10 other than 6 and 8 themselves contains either digit.
    if (!both.contains(QLatin1Char('6')) && !both.contains(QLatin1Char('8')))
        return 3;
    const auto online = [](const QString& code) {
        bool ok = false;
        const int value = code.toInt(&ok);
        return ok && value >= 0 && value <= 10 && value != 6 && value != 8;
    };
    const bool before = online(oldCode);
    const bool after = online(newCode);
    if (!before && after)
        return 1;
    if (before && !after)
        return 2;
    return 0;
}

// Lower case makes names in Latin letters sort together whichever case they are written in; in a
// plain text comparison all capitals would come first. Callers put a rank in front of the result.
QString FriendsListWidget::SortPinyin(const QString& showName)
{
    return GbkText::FromBytes(ToPinyin(GbkText::ToByteArray(showName), false)).toLower();
}

// A flag of 0 leaves the tree as it stands; any other value rebuilds it.
void FriendsListWidget::onKovLoginSuccess(int flag)
{
    if (flag != 0)
        Refresh();
}

// The signal does not say what changed, so the whole tree is built again, and item pointers from
// before it are no longer valid.
void FriendsListWidget::onFriendSetionInfoChanged()
{
    Refresh();
}

}  // namespace KOVXU
