/*
 * Runs the address-book page: a search field with a floating result list, the contact list, a
 * context menu and a loading overlay. slotShowAddressBook fills the model in three blocks, and
 * mStrangerCount marks where the friends begin, which FriendAdded depends on later. Clicks, double
 * clicks, Enter in the search field and the menu choices other than the blacklist end in
 * handleContactAction, which reads the roles of an index and so accepts rows of the model and of
 * the filter proxy. Strangers' pictures can arrive later through a static callback that is turned
 * into a signal.
 */
#include "client/UI/ContactList/AddressBookWidget.h"

#include "client/UI/Base/BDialog.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/UI/Widget/SendStatusLabel.h"
#include "client/UI/Widget/WLineEdit.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/services/CAB/PersonManager.h"
#include "client/services/CAB/PersonService.h"
#include "client/services/CAB/PersonSummary.h"
#include "client/services/CAB/Stranger.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegExpValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

// 38 is the icon size of the main list, so the scaling is done here and not while painting. A
// picture that is not square gets stretched.
QIcon HeadIcon(const QString& path)
{
    return QIcon(GetFriendHeadPixmap(path).scaled(38, 38, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QString DefaultHead()
{
    return QStringLiteral("%1%2").arg(GetClientPath(5), QStringLiteral("Friend_DefaultHead_0.png"));
}

}  // namespace

// Creates the widgets and models before InitSerchAddrBookWidget, which uses them without checks.
// The result list and the loading label are children outside the layout: they float over the page
// and are placed by hand.
AddressBookWidget::AddressBookWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AddressBookWidget"));
    resize(446, 300);
    setWindowTitle(QStringLiteral("AddressBookWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mSearchWidget = new QWidget(this);
    mSearchWidget->setObjectName(QStringLiteral("searchWidget"));
    mSearchWidget->setMinimumHeight(24);
    auto* outer = new QHBoxLayout(mSearchWidget);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(8);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* inner = new QHBoxLayout();
    inner->setObjectName(QStringLiteral("horizontalLayout"));
    inner->setSpacing(0);
    mSearchLineEdit = new WLineEdit(mSearchWidget);
    mSearchLineEdit->setObjectName(QStringLiteral("searchLineEdit"));
    mSearchLineEdit->setFixedHeight(22);
    mSearchLineEdit->setMaxLength(20);
    inner->addWidget(mSearchLineEdit);
    mPushButtonSearch = new QPushButton(mSearchWidget);
    mPushButtonSearch->setObjectName(QStringLiteral("pushButtonSearch"));
    mPushButtonSearch->setMaximumSize(22, 22);
    mPushButtonSearch->setIconSize(QSize(22, 22));
    mPushButtonSearch->setDefault(true);
    mPushButtonSearch->setFlat(false);
    inner->addWidget(mPushButtonSearch);
    outer->addLayout(inner);
    layout->addWidget(mSearchWidget);

    mAddressBookModel = new AddressBookItemModel(this);
    mView = new AddressBookView(this);
    mView->setObjectName(QStringLiteral("addressBookView"));
    mView->setMouseTracking(true);
    mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mView->setDropIndicatorShown(false);
    mView->setDragEnabled(true);
    mView->setIconSize(QSize(38, 38));
    mView->setContextMenuPolicy(Qt::CustomContextMenu);
    mView->setModel(mAddressBookModel);
    layout->addWidget(mView);

    mFilterModel = new QSortFilterProxyModel(this);
    mFilterView = new QListView(this);
    // Left without the object name that paint() checks, so results show no add or invite button.
    mFilterDelegate = new AddressBookStyledItemDelegate(mFilterView);
    connect(mFilterView, &QListView::clicked, this, &AddressBookWidget::slotFilterViewClicked);
    mLoadingLabel = new eLum::SendStatusLabel(this, false);
    mLoadingLabel->hide();
    mContextMenu = new QMenu(this);
    mActionAdd = new QAction(tr("加为好友"), this);
    mActionChat = new QAction(tr("发送即时消息"), this);
    mActionProfile = new QAction(tr("查看资料"), this);
    mActionBlackList = new QAction(tr("移至黑名单"), this);

    InitSerchAddrBookWidget();

    connect(mSearchLineEdit, &QLineEdit::textChanged, this, &AddressBookWidget::slotSearchConditionChanged);
    connect(mView, &QAbstractItemView::doubleClicked, this, &AddressBookWidget::slotAddrViewDoubleClicked);
    connect(mView, &QWidget::customContextMenuRequested, this, &AddressBookWidget::slotContextMenuRequest);
    connect(mView, &AddressBookView::sig_OnClicked, this, &AddressBookWidget::OnClicked);
    connect(mContextMenu, &QMenu::triggered, this, &AddressBookWidget::slotContextMenuTriggered);
    // Going through a signal lets Qt pick the thread: an emit from another thread is queued, and
    // the model is changed on the widget's own thread.
    connect(this, &AddressBookWidget::signalStrangerFaceChanged, this,
            &AddressBookWidget::OnStrangerFaceChanged);
    connect(CFriendMgr::GetInstance(), &CFriendMgr::signalNewFriendAdded, this,
            &AddressBookWidget::FriendAdded);

    // The pattern matches text whose first character is not a space: Ann Lee fits, the same name
    // with a leading space does not.
    mSearchLineEdit->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^(?! ).+$"), Qt::CaseSensitive), mSearchLineEdit));
    mSearchLineEdit->setPlaceholderText(tr("请输入搜索内容"));
    mSearchLineEdit->installEventFilter(this);
}

void AddressBookWidget::InitSerchAddrBookWidget()
{
    mFilterModel->setSourceModel(mAddressBookModel);
    mFilterModel->setFilterRole(Qt::DisplayRole);
    mFilterModel->setFilterKeyColumn(0);
    mFilterModel->setDynamicSortFilter(true);
    // slotSearchConditionChanged sizes the popup with the same 34 pixels a row; change both
    // together.
    mFilterDelegate->setItemHeight(34);
    mFilterView->setObjectName(QStringLiteral("AddressBookFilterView"));
    mFilterView->setIconSize(QSize(24, 24));
    mFilterView->setMouseTracking(true);
    mFilterView->setItemDelegate(mFilterDelegate);
    mFilterView->setModel(mFilterModel);
    mFilterView->move(0, 23);
    // A click in the popup leaves the focus in the search field. Otherwise the field would lose
    // it, and eventFilter would hide the popup and clear the text before the click was handled.
    mFilterView->setFocusProxy(mSearchLineEdit);
    mFilterView->hide();
}

// The callback gets this widget as a bare pointer, so a registration must not outlive it. The
// model can still be read here, because Qt deletes child objects after this body has run.
AddressBookWidget::~AddressBookWidget()
{
    if (eLum::StrangerManager* strangers = eLum::PersonService::GetInstance().GetStrangerManager()) {
        for (int r = 0; r < mAddressBookModel->rowCount(); ++r) {
            const QString userID = mAddressBookModel->item(r).contact.m_contact.Account;
            if (eLum::Person* person = strangers->GetPerson(userID))
                person->UnRegisterCallBackFun(this, &AddressBookWidget::strangerFaceCallback);
        }
    }
}

// isHidden() reflects the label's own setting, so the answer stays true while the whole page is
// out of sight; isVisible() would give false then.
bool AddressBookWidget::isShowingLoading() const
{
    return !mLoadingLabel->isHidden();
}

// Switches the overlay on or off. The label is in no layout, so its size is set here, and raise()
// puts it above its siblings, the list and the popup.
void AddressBookWidget::IsShowLoading(bool show)
{
    mLoadingLabel->resize(size());
    const QString resources = GetClientPath(2);
    mLoadingLabel->setStyleSheet(QStringLiteral("background-image: url(%1);")
                                     .arg(resources + tr("Skins_1/Background/send_Background.png")));
    mLoadingLabel->setInfo(resources + tr("Skins_1/Icon/send_Loading.gif"), QString());
    mLoadingLabel->setVisible(show);
    if (show)
        mLoadingLabel->raise();
}

// The constructor calls resize() before mLoadingLabel exists. Qt holds back the resize event of a
// widget that has not been shown, so this runs once the label has been created.
void AddressBookWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mLoadingLabel->resize(size());
    mLoadingLabel->setStyleSheet(QStringLiteral("background-image: url(%1);")
                                     .arg(GetClientPath(2) + tr("Skins_1/Background/send_Background.png")));
}

// Replaces the old content. The order of the three loops matters: 3 strangers, 2 friends and 4
// non-users give rows 0-2, 3-4 and 5-8 and a count of 3, the row of the first friend. With another
// order markAsFriend would move rows to the wrong place.
void AddressBookWidget::slotShowAddressBook(const QList<AddrBookFriend>& friends,
                                            const QList<AddrBookFriend>& strangers,
                                            const QList<AddrBookFriend>& nonUsers)
{
    mAddressBookModel->clearItems();
    mStrangerCount = 0;
    eLum::StrangerManager* manager = eLum::PersonService::GetInstance().GetStrangerManager();
    QString head = DefaultHead();
    for (const AddrBookFriend& entry : strangers) {
        AddressBookItem item;
        item.contact = entry;
        // The kind comes from the record, the position from the list that held it. The two must
        // agree, or a row's button would not fit its block.
        item.kind = entry.m_contact.Kind;
        const QString userID = entry.m_contact.Account;
        if (manager && !userID.isEmpty()) {
            eLum::Person* person = manager->GetPerson(userID);
            if (!person) {
                person = new eLum::Stranger(userID);
                // A person the manager refuses is deleted here; an accepted one stays with the
                // manager and must not be deleted by this widget.
                if (!manager->AddPerson(person)) {
                    delete person;
                    person = nullptr;
                }
            }
            if (person) {
                // Registered before the path is requested, so that a change reported from that
                // moment on reaches the widget.
                person->RegisterCallBackFun(this, &AddressBookWidget::strangerFaceCallback);
                person->GetLogoPath(head);
            }
        }
        item.icon = HeadIcon(head);
        mAddressBookModel->appendItem(item);
        ++mStrangerCount;
    }
    for (const AddrBookFriend& entry : friends) {
        AddressBookItem item;
        item.contact = entry;
        item.kind = entry.m_contact.Kind;
        QString face;
        if (!CFriendMgr::GetInstance()->GetFriendFaceByUserID(entry.m_contact.Account, face) ||
            face.isEmpty())
            face = DefaultHead();
        item.icon = HeadIcon(face);
        mAddressBookModel->appendItem(item);
    }
    // Made once and shared by the non-user rows, which saves loading and scaling the same picture
    // for each contact.
    const QIcon defaultIcon = HeadIcon(DefaultHead());
    for (const AddrBookFriend& entry : nonUsers) {
        AddressBookItem item;
        item.contact = entry;
        item.kind = entry.m_contact.Kind;
        item.icon = defaultIcon;
        mAddressBookModel->appendItem(item);
    }
    IsShowLoading(false);
    RCS_LOG(3, "KOVXU::AddressBookWidget::slotShowAddressBook", "%s", "End Get Addrbook");
}

// mStrangerCount goes in by reference: markAsFriend lowers it by one for each stranger row that
// joins the friends, so the next call starts from the right boundary.
void AddressBookWidget::FriendAdded(const CFriendSummary& summary)
{
    mAddressBookModel->markAsFriend(summary.m_strUserID, kAddrBookFriend, mStrangerCount);
}

void AddressBookWidget::OnStrangerFaceChanged(const QString& userID, const QString& nickName,
                                              const QString& facePath)
{
    mAddressBookModel->updateFace(userID, nickName, facePath);
}

// context is the widget that registered. A failed result returns early and keeps the registration,
// so a later notice can still succeed; the first good one from a stranger unregisters before
// emitting. Without a summary the path is empty, and updateFace then sets the default picture.
void AddressBookWidget::strangerFaceCallback(void* context, eLum::ELumNotifyInfo* info)
{
    if (!context || !info || !info->GetResult())
        return;
    auto* stranger = dynamic_cast<eLum::Stranger*>(info->GetSender());
    if (!stranger)
        return;
    stranger->UnRegisterCallBackFun(context, &AddressBookWidget::strangerFaceCallback);
    const eLum::PersonSummary* summary = stranger->GetSummary();
    emit static_cast<AddressBookWidget*>(context)->signalStrangerFaceChanged(
        stranger->GetMirelID(), summary ? summary->NickName() : QString(),
        summary ? summary->LogoPath() : QString());
}

// A blank condition closes the popup without touching the filter. Other text is matched literally,
// anywhere in the displayed name and with regard to case, the proxy's default.
void AddressBookWidget::slotSearchConditionChanged(const QString& text)
{
    const QString condition = text.trimmed();
    if (condition.isEmpty()) {
        mFilterView->hide();
        return;
    }
    mFilterModel->setFilterFixedString(condition);
    const int matches = mFilterModel->rowCount();
    // Up to five rows are shown and the rest scroll: 3 matches give 102 pixels, 12 give 170.
    mFilterView->resize(mView->width(), 34 * qMin(5, matches));
    if (matches > 0) {
        // The first match becomes current so that Enter acts on it straight away.
        mFilterView->setCurrentIndex(mFilterModel->index(0, 0));
        mFilterView->show();
        mFilterView->raise();
    } else {
        mFilterView->hide();
    }
}

bool AddressBookWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mSearchLineEdit) {
        if (event->type() == QEvent::FocusOut) {
            mFilterView->hide();
            mSearchLineEdit->clear();
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QModelIndex current = mFilterView->currentIndex();
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid()) {
                slotAddrViewDoubleClicked(current);
            } else {
                int next = 0;
                if (key->key() == Qt::Key_Down && current.isValid())
                    next = current.row() + 1;
                else if (key->key() == Qt::Key_Up && current.isValid())
                    next = current.row() - 1;
                const int rows = mFilterModel->rowCount();
                // Adding rows keeps the left side of % from going negative. With 5 rows, Up at row
                // 0 gives (5 - 1) % 5 = 4 and Down at row 4 gives (5 + 5) % 5 = 0. Other keys
                // leave next at 0 and return to the first result. The rows test prevents a
                // division by zero.
                if (rows > 0)
                    mFilterView->setCurrentIndex(mFilterModel->index((rows + next) % rows, 0));
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AddressBookWidget::slotFilterViewClicked(const QModelIndex& index)
{
    if (index.isValid()) {
        // mView shows the unfiltered model, so a proxy index would not be valid there. The action
        // below can take the proxy index, as the proxy passes the roles through.
        const QModelIndex source = mFilterModel->mapToSource(index);
        mView->setCurrentIndex(source);
        mView->scrollTo(source, QAbstractItemView::PositionAtBottom);
        slotAddrViewDoubleClicked(index);
    }
    mSearchLineEdit->clear();
    mSearchLineEdit->clearFocus();
    mFilterView->hide();
}

// Shared by double clicks, Enter in the search field and clicks in the popup. For a user who is
// not a friend it opens the profile, whereas the row's button asks for friendship through
// OnClicked.
void AddressBookWidget::slotAddrViewDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    switch (index.data(kAddrRoleKind).toInt()) {
        case kAddrBookNonUser:
            if (!index.data(kAddrRoleMobile).toString().isEmpty())
                handleContactAction(index, kActionInvite);
            break;
        case kAddrBookUser:
            handleContactAction(index, kActionProfile);
            break;
        case kAddrBookFriend:
            handleContactAction(index, kActionChat);
            break;
        default:
            break;
    }
}

void AddressBookWidget::OnClicked(const QModelIndex& index)
{
    const int kind = index.data(kAddrRoleKind).toInt();
    if (kind == kAddrBookNonUser)
        handleContactAction(index, kActionInvite);
    else if (kind == kAddrBookUser)
        handleContactAction(index, kActionAdd);
}

// Gives false both for a person who is not listed and when there is no blacklist;
// prepareContextMenu needs the difference and tests GetBlackList() itself.
bool AddressBookWidget::holdsInBlackList(const QString& userID) const
{
    BlackList* blackList = CFriendMgr::GetInstance()->GetBlackList();
    return blackList && blackList->IsInBlackList(userID);
}

void AddressBookWidget::handleContactAction(const QModelIndex& index, int code)
{
    if (!index.isValid())
        return;
    // Copied before a dialog opens: the model may change while it is up, and the index is not read
    // again after the answer.
    const QString userID = index.data(kAddrRoleUserId).toString();
    FriendListWindows* windows = FriendListWindows::instance();
    switch (code) {
        case kActionAdd: {
            if (userID.isEmpty())
                return;
            // Without a blacklist, or for someone not on it, the request goes out directly.
            // Someone on it needs a confirmation first and then takes the restoring call.
            if (!CFriendMgr::GetInstance()->GetBlackList() || !holdsInBlackList(userID)) {
                CFriendMgr::GetInstance()->ReqToAddFriend(userID, QString());
                return;
            }
            // Name and id are escaped because they go into HTML, where a less-than sign in a
            // contact's name would start a tag. Both go in with one arg() call, so a %1 inside the
            // name is not replaced.
            const QString link =
                QStringLiteral(
                    "<a style=\"color:#F46F2C;text-decoration:underline;\" href=\"FID:%1\">%2(%1)</a>")
                    .arg(userID.toHtmlEscaped(), index.data(Qt::DisplayRole).toString().toHtmlEscaped());
            auto* tip = new TipDlg(this);
            if (FriendsListWidget::s_instance)
                connect(tip, &TipDlg::loopupFriendDetails, FriendsListWidget::s_instance,
                        &FriendsListWidget::onLookFeiendsDetails);
            tip->setAgreeButtons(false);
            tip->setTipInfo(tr("提示"), QString(), tr("是否将%1从黑名单移至好友分组，确定吗？").arg(link), 1);
            const int answer = windows->Exec(tip);
            delete tip;
            if (answer == 1)
                CFriendMgr::GetInstance()->ReqToAddOrRestoreFriend(userID);
            return;
        }
        case kActionProfile: {
            // Taken before show(), after which the profile dialog may itself be the active window
            // and would be placed beside itself.
            QWidget* active = QApplication::activeWindow();
            const int kind = index.data(kAddrRoleKind).toInt();
            QWidget* dlg = windows->CreateProfileDlg(userID, QString(), kind == kAddrBookUser ? 1 : 0,
                                                     index.data(kAddrRoleHeadPath).toString());
            if (!dlg)
                return;
            dlg->show();
            if (active) {
                if (auto* frame = qobject_cast<BDialog*>(dlg))
                    frame->moveBesideRect(active->geometry());
            }
            return;
        }
        // The number is not checked here: slotAddrViewDoubleClicked and
        // AddressBookView::mousePressEvent have already turned away rows without one.
        case kActionInvite:
            windows->ShowInviteRegisterDlg(index.data(kAddrRoleMobile).toString());
            return;
        case kActionChat:
            if (!userID.isEmpty() && FriendsListWidget::s_instance)
                FriendsListWidget::s_instance->slot_chatWithGMebmber(userID);
            return;
        default:
            return;
    }
}

// clear() does not destroy the actions, because they are children of this widget and not of the
// menu, so they can be added again. Non-users get no entries, and the menu then stays closed. A
// friend's chat entry comes with the blacklist entry: both need a blacklist that does not hold the
// friend.
void AddressBookWidget::prepareContextMenu(const QModelIndex& index)
{
    mContextIndex = index;
    mContextMenu->clear();
    if (!index.isValid())
        return;
    const QString userID = index.data(kAddrRoleUserId).toString();
    const bool canBlock = CFriendMgr::GetInstance()->GetBlackList() && !holdsInBlackList(userID);
    switch (index.data(kAddrRoleKind).toInt()) {
        case kAddrBookUser:
            mContextMenu->addAction(mActionAdd);
            mContextMenu->addAction(mActionProfile);
            if (canBlock)
                mContextMenu->addAction(mActionBlackList);
            break;
        case kAddrBookFriend:
            mContextMenu->addAction(mActionProfile);
            if (canBlock) {
                mContextMenu->addAction(mActionBlackList);
                mContextMenu->addAction(mActionChat);
            }
            break;
        default:
            break;
    }
}

void AddressBookWidget::slotContextMenuRequest(const QPoint& pos)
{
    const QModelIndex index = mView->indexAt(pos);
    if (!index.isValid()) {
        mContextIndex = QModelIndex();
        return;
    }
    prepareContextMenu(index);
    // popup() returns at once, so the row waits in mContextIndex for slotContextMenuTriggered. pos
    // is in viewport coordinates, hence the mapping through the viewport.
    if (!mContextMenu->isEmpty())
        mContextMenu->popup(mView->viewport()->mapToGlobal(pos));
}

void AddressBookWidget::slotContextMenuTriggered(QAction* action)
{
    if (!mContextIndex.isValid() || !action)
        return;
    if (action == mActionAdd) {
        handleContactAction(mContextIndex, kActionAdd);
    } else if (action == mActionChat) {
        handleContactAction(mContextIndex, kActionChat);
    } else if (action == mActionProfile) {
        handleContactAction(mContextIndex, kActionProfile);
    } else if (action == mActionBlackList) {
        // Read before the box opens, as the row may have changed by the time the user answers.
        const QString userID = mContextIndex.data(kAddrRoleUserId).toString();
        auto* box = new XMessageBox(this);
        box->setTitle(tr("提示"));
        box->setText(tr("您确定要将此人移至黑名单？"));
        box->setAgreeButtons(false);
        box->setIconType(1);
        const int answer = FriendListWindows::instance()->Exec(box);
        delete box;
        // An answer of 1 counts as consent; an empty id is dropped even then.
        if (answer == 1 && !userID.isEmpty())
            CFriendMgr::GetInstance()->MoveToBlackList(userID);
    }
}

}  // namespace KOVXU
