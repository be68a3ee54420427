#include "client/UI/Friend/FindFriendDlg.h"

#include "client/UI/Friend/FindFriendWindows.h"
#include "client/UI/Friend/FriendDlgText.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>

#include <QtWidgets/QVBoxLayout>
#include <vector>

namespace KOVXU {

namespace {
FindFriendDlg* g_findDlg = nullptr;
// The verification texts by user id; they outlive the dialog, since the answer that asks for one
// may come after it was closed.
QMap<QString, QString>& VerifyTexts()
{
    static QMap<QString, QString> texts;
    return texts;
}
// The group search: fuzzy by name, the first page of 50.
const int kGroupSearchFuzzy = 2;
const quint16 kGroupPageSize = 50;

std::vector<std::function<void(FindFriendDlg*)>>& FindDialogConnectors()
{
    static std::vector<std::function<void(FindFriendDlg*)>> connectors;
    return connectors;
}
}  // namespace

FindFriendDlg* FindFriendDlg::GetInstance()
{
    if (!g_findDlg) {
        g_findDlg = new FindFriendDlg(nullptr);
        for (const auto& connect : FindDialogConnectors())
            connect(g_findDlg);
    }
    return g_findDlg;
}

void FindFriendDlg::ConnectEveryInstance(const std::function<void(FindFriendDlg*)>& connect)
{
    FindDialogConnectors().push_back(connect);
    if (g_findDlg)
        connect(g_findDlg);
}

QString FindFriendDlg::verifyTextFor(const QString& userID)
{
    return VerifyTexts().value(userID);
}

FindFriendDlg::FindFriendDlg(QWidget* parent) : BDialog(parent)
{
    // It opens the profiles and details windows of what it finds, which must come above it.
    setStandaloneWindow(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FindFriendDlg"));
    setTitle(QStringLiteral("查找"));
    auto* tabs = new QTabBar(this);
    tabs->setObjectName(QStringLiteral("findTabs"));
    tabs->addTab(QStringLiteral("找人"));
    tabs->addTab(QStringLiteral("找群"));
    m_pPages = new QStackedWidget(this);
    m_pPages->addWidget(buildPersonPage());
    m_pPages->addWidget(buildGroupPage());
    connect(tabs, &QTabBar::currentChanged, this, &FindFriendDlg::setSearchType);
    connect(m_pPages, &QStackedWidget::currentChanged, tabs, &QTabBar::setCurrentIndex);
    auto* layout = new QVBoxLayout(mWorkWidget);
    layout->addWidget(tabs);
    layout->addWidget(m_pPages);
    resize(460, 450);

    CFriendMgr* friends = CFriendMgr::GetInstance();
    connect(friends, &CFriendMgr::signalSearchUsersResult, this, &FindFriendDlg::onSearchUsersResult);
    connect(friends, &CFriendMgr::signalSearchUsersByMobile, this, &FindFriendDlg::onSearchUsersByMobile);
    connect(friends, &CFriendMgr::signalAddFriendRsp, this, &FindFriendDlg::onAddFriendRsp);
    CGroupMgr* groups = CGroupMgr::GetInstance();
    connect(groups, &CGroupMgr::Response_SearchGroup, this, &FindFriendDlg::onSearchGroupResult);
    connect(groups, &CGroupMgr::Signal_GroupConfigUpdate, this, &FindFriendDlg::onRefreshLogo);
}

FindFriendDlg::~FindFriendDlg()
{
    // The join windows are children and go after this object's maps: they must not call back.
    for (const QPointer<QWidget>& w : m_mapJoinDlg.values() + m_mapDetailsDlg.values())
        if (w)
            disconnect(w, nullptr, this, nullptr);
    if (g_findDlg == this)
        g_findDlg = nullptr;
}

QWidget* FindFriendDlg::buildPersonPage()
{
    auto* page = new QWidget(this);
    m_pMode = new QComboBox(page);
    m_pMode->setObjectName(QStringLiteral("personMode"));
    m_pMode->addItems({QStringLiteral("按帐号"), QStringLiteral("按手机号"), QStringLiteral("按姓名")});
    m_pKeyword = new QLineEdit(page);
    m_pKeyword->setObjectName(QStringLiteral("personKeyword"));
    m_pKeyword->setPlaceholderText(QStringLiteral("请输入帐号、手机号或姓名"));
    auto* search = new QPushButton(QStringLiteral("查找"), page);
    search->setObjectName(QStringLiteral("personSearch"));
    m_pUsers = new QListWidget(page);
    m_pUsers->setObjectName(QStringLiteral("personResults"));
    m_pVerifyText = new QLineEdit(page);
    m_pVerifyText->setObjectName(QStringLiteral("verifyText"));
    m_pVerifyText->setMaxLength(100);
    m_pVerifyText->setPlaceholderText(QStringLiteral("验证信息"));
    m_pAddButton = new QPushButton(QStringLiteral("加为好友"), page);
    m_pAddButton->setObjectName(QStringLiteral("addFriend"));
    auto* look = new QPushButton(QStringLiteral("查看资料"), page);
    look->setObjectName(QStringLiteral("lookPerson"));
    m_pInviteButton = new QPushButton(QStringLiteral("邀请注册"), page);
    m_pInviteButton->setObjectName(QStringLiteral("invite"));
    m_pInviteButton->hide();
    m_pPersonStatus = PlainLabel(QString(), page);
    m_pPersonStatus->setObjectName(QStringLiteral("personStatus"));

    auto* row = new QHBoxLayout;
    row->addWidget(m_pMode);
    row->addWidget(m_pKeyword, 1);
    row->addWidget(search);
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_pVerifyText, 1);
    actions->addWidget(m_pAddButton);
    actions->addWidget(look);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(m_pUsers, 1);
    layout->addLayout(actions);
    layout->addWidget(m_pPersonStatus);
    layout->addWidget(m_pInviteButton);

    connect(search, &QPushButton::clicked, this, &FindFriendDlg::onSearchPerson);
    connect(m_pKeyword, &QLineEdit::returnPressed, this, &FindFriendDlg::onSearchPerson);
    connect(m_pAddButton, &QPushButton::clicked, this, &FindFriendDlg::onAddFriend);
    connect(look, &QPushButton::clicked, this, &FindFriendDlg::onLookPerson);
    connect(m_pUsers, &QListWidget::itemDoubleClicked, this, &FindFriendDlg::onLookPerson);
    connect(m_pInviteButton, &QPushButton::clicked, this, &FindFriendDlg::onInvite);
    return page;
}

QWidget* FindFriendDlg::buildGroupPage()
{
    auto* page = new QWidget(this);
    m_pGroupKeyword = new QLineEdit(page);
    m_pGroupKeyword->setObjectName(QStringLiteral("groupKeyword"));
    m_pGroupKeyword->setPlaceholderText(QStringLiteral("请输入群名称或群号"));
    auto* search = new QPushButton(QStringLiteral("查找"), page);
    search->setObjectName(QStringLiteral("groupSearch"));
    m_pGroups = new QListWidget(page);
    m_pGroups->setObjectName(QStringLiteral("groupResults"));
    auto* look = new QPushButton(QStringLiteral("查看群资料"), page);
    look->setObjectName(QStringLiteral("lookGroup"));
    auto* join = new QPushButton(QStringLiteral("申请加入"), page);
    join->setObjectName(QStringLiteral("joinGroup"));
    m_pGroupStatus = PlainLabel(QString(), page);
    m_pGroupStatus->setObjectName(QStringLiteral("groupStatus"));

    auto* row = new QHBoxLayout;
    row->addWidget(m_pGroupKeyword, 1);
    row->addWidget(search);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(look);
    actions->addWidget(join);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(m_pGroups, 1);
    layout->addLayout(actions);
    layout->addWidget(m_pGroupStatus);

    connect(search, &QPushButton::clicked, this, &FindFriendDlg::onSearchGroup);
    connect(m_pGroupKeyword, &QLineEdit::returnPressed, this, &FindFriendDlg::onSearchGroup);
    connect(look, &QPushButton::clicked, this, &FindFriendDlg::onLookGroup);
    connect(m_pGroups, &QListWidget::itemDoubleClicked, this, &FindFriendDlg::onLookGroup);
    connect(join, &QPushButton::clicked, this, &FindFriendDlg::onJoinGroup);
    return page;
}

void FindFriendDlg::setSearchType(int page)
{
    if (page != 0 && page != 1)
        return;
    m_pPages->setCurrentIndex(page);
    if (page == 0) {
        m_pMode->setCurrentIndex(kByAccount);
        m_pKeyword->clear();
        m_pVerifyText->clear();
        m_pUsers->clear();
        m_users.clear();
        m_pInviteButton->hide();
        m_pPersonStatus->clear();
        m_pKeyword->setFocus();
    } else {
        m_pGroupKeyword->clear();
        m_pGroups->clear();
        m_groups.clear();
        m_pGroupStatus->clear();
        m_pGroupKeyword->setFocus();
    }
}

int FindFriendDlg::searchType() const
{
    return m_pPages->currentIndex();
}

void FindFriendDlg::showStatus(QLabel* label, const QString& text)
{
    label->setText(text);
}

// ---- people

void FindFriendDlg::onSearchPerson()
{
    const QString keyword = m_pKeyword->text().trimmed();
    m_pInviteButton->hide();
    if (keyword.isEmpty()) {
        showStatus(m_pPersonStatus, QStringLiteral("请输入查找条件"));
        return;
    }
    static const char* const keys[] = {"account", "mobile", "name"};
    QMap<QString, QString> filters;
    filters.insert(QString::fromLatin1(keys[qBound(0, m_pMode->currentIndex(), 2)]), keyword);
    if (CFriendMgr::GetInstance()->ReqToSearchUsers(filters, 0, 0) != 0) {
        showStatus(m_pPersonStatus, OfflineRefusalText());
        return;
    }
    m_pUsers->clear();
    m_users.clear();
    showStatus(m_pPersonStatus, QStringLiteral("正在查找..."));
}

void FindFriendDlg::onSearchUsersResult(const CFriendMap& users, int)
{
    m_users = users;
    m_pUsers->clear();
    const QString self = CUser::GetInstance()->GetUserID();
    for (auto it = users.constBegin(); it != users.constEnd(); ++it) {
        const CFriendSummary& s = it.value();
        const QString name = s.m_strNickName.isEmpty() ? s.m_strUserID : s.m_strNickName;
        auto* item =
            new QListWidgetItem(name + QStringLiteral(" (") + s.m_strUserID + QLatin1Char(')'), m_pUsers);
        item->setData(Qt::UserRole, s.m_strUserID);
        if (s.m_strUserID == self)
            item->setToolTip(QStringLiteral("这是您自己"));
    }
    if (users.isEmpty()) {
        showStatus(m_pPersonStatus, QStringLiteral("没有找到符合条件的用户"));
        return;
    }
    m_pUsers->setCurrentRow(0);
    showStatus(m_pPersonStatus, QStringLiteral("找到 %1 个用户").arg(users.size()));
}

void FindFriendDlg::onSearchUsersByMobile(const QString& mobile)
{
    m_pUsers->clear();
    m_users.clear();
    m_strNotFoundMobile = mobile;
    showStatus(m_pPersonStatus, QStringLiteral("没有找到手机号为 %1 的用户，您可以邀请他注册").arg(mobile));
    m_pInviteButton->show();
}

QString FindFriendDlg::selectedUser() const
{
    QListWidgetItem* item = m_pUsers->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void FindFriendDlg::onAddFriend()
{
    const QString userID = selectedUser();
    if (userID.isEmpty()) {
        showStatus(m_pPersonStatus, QStringLiteral("请先选择要添加的用户"));
        return;
    }
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (userID == CUser::GetInstance()->GetUserID()) {
        showStatus(m_pPersonStatus, QStringLiteral("不能添加自己为好友"));
        return;
    }
    if (friends->isFriend(userID)) {
        showStatus(m_pPersonStatus, QStringLiteral("%1 已经是您的好友").arg(userID));
        return;
    }
    VerifyTexts().insert(userID, m_pVerifyText->text());
    if (friends->ReqToAddFriend(userID, m_pVerifyText->text()) != 0) {
        showStatus(m_pPersonStatus, OfflineRefusalText());
        return;
    }
    showStatus(m_pPersonStatus, QStringLiteral("已向 %1 发送好友请求").arg(userID));
}

void FindFriendDlg::onAddFriendRsp(const QString& userID, bool ok, const QString& text)
{
    if (!m_users.contains(userID))
        return;
    showStatus(m_pPersonStatus, ok ? QStringLiteral("好友请求已发送，等待 %1 验证").arg(userID)
                                   : QStringLiteral("添加 %1 失败：%2").arg(userID, text));
}

void FindFriendDlg::onLookPerson()
{
    const QString userID = selectedUser();
    if (userID.isEmpty())
        return;
    CFriendSummary summary = m_users.value(userID);
    emit sig_openFriendProInfo(userID, summary.m_strFacePath);
}

void FindFriendDlg::onInvite()
{
    if (!m_strNotFoundMobile.isEmpty())
        emit sig_toInviteRegister(m_strNotFoundMobile);
}

// ---- groups

void FindFriendDlg::onSearchGroup()
{
    const QString keyword = m_pGroupKeyword->text().trimmed();
    if (keyword.isEmpty()) {
        showStatus(m_pGroupStatus, QStringLiteral("请输入群名称或群号"));
        return;
    }
    const int ret =
        CGroupMgr::GetInstance()->Request_SearchGroup(kGroupSearchFuzzy, {keyword}, 1, kGroupPageSize, false);
    if (ret == 18) {
        showStatus(m_pGroupStatus, OfflineRefusalText());
        return;
    }
    if (ret != 1) {
        showStatus(m_pGroupStatus, QStringLiteral("查找失败，请稍后再试"));
        return;
    }
    m_pGroups->clear();
    m_groups.clear();
    showStatus(m_pGroupStatus, QStringLiteral("正在查找..."));
}

void FindFriendDlg::onSearchGroupResult(const QString& error, const SearchListVec& results)
{
    m_pGroups->clear();
    m_groups.clear();
    if (!error.isNull()) {
        showStatus(m_pGroupStatus, QStringLiteral("查找失败：%1").arg(error));
        return;
    }
    for (const GroupSearchItem& item : results) {
        m_groups.insert(item.group.m_strGroupID, item);
        auto* row = new QListWidgetItem(
            item.group.m_strGroupName + QStringLiteral(" (") + item.group.m_strGroupID + QLatin1Char(')'),
            m_pGroups);
        row->setData(Qt::UserRole, item.group.m_strGroupID);
    }
    if (results.isEmpty()) {
        showStatus(m_pGroupStatus, QStringLiteral("没有找到符合条件的群"));
        return;
    }
    m_pGroups->setCurrentRow(0);
    showStatus(m_pGroupStatus, QStringLiteral("找到 %1 个群").arg(results.size()));
}

QString FindFriendDlg::selectedGroup() const
{
    QListWidgetItem* item = m_pGroups->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void FindFriendDlg::onLookGroup()
{
    const QString groupId = selectedGroup();
    if (!m_groups.contains(groupId))
        return;
    if (CGroupMgr::GetInstance()->IsGroupExist(groupId)) {
        emit sig_openGroupDetailInfo(groupId);
        return;
    }
    if (QWidget* open = m_mapDetailsDlg.value(groupId)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    QWidget* details = FindFriendWindows::instance()->CreateSearchedGroupDlg(m_groups.value(groupId));
    if (!details)
        return;
    m_mapDetailsDlg.insert(groupId, details);
    connect(details, &QObject::destroyed, this, [this, groupId] { m_mapDetailsDlg.remove(groupId); });
    connect(details, SIGNAL(signalAskEnterGroup(QStringList)), this,
            SLOT(onEnterGroupAfterLookDetails(QStringList)));
    details->show();
}

void FindFriendDlg::onJoinGroup()
{
    const QString groupId = selectedGroup();
    if (!m_groups.contains(groupId))
        return;
    onEnterGroupAfterLookDetails({groupId, m_groups.value(groupId).owner.m_strUserID});
}

void FindFriendDlg::onEnterGroupAfterLookDetails(const QStringList& ids)
{
    if (ids.size() != 2 || !m_groups.contains(ids.at(0)))
        return;
    const QString groupId = ids.at(0);
    CGroupMgr* groups = CGroupMgr::GetInstance();
    if (groups->IsGroupExist(groupId)) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("提示"),
                                    QStringLiteral("您已经在该群组中！"), QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("alreadyInGroup"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    if (m_groups.value(groupId).group.m_nGroupType == GroupType_Open) {
        CUser* user = CUser::GetInstance();
        CGroupMemberDetail applicant;
        applicant.m_strUserID = user->GetUserID();
        applicant.m_strNick = user->GetShowName();
        const int ret = groups->Request_ApplyGroup(groupId, applicant, QString());
        showStatus(m_pGroupStatus,
                   ret == 18 ? OfflineRefusalText() : QStringLiteral("已申请加入群 %1").arg(groupId));
        return;
    }
    if (QWidget* open = m_mapJoinDlg.value(groupId)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    const QString prompt =
        FindFriendWindows::JoinRequestPrompt(m_groups.value(groupId).group.m_strGroupName, groupId);
    QWidget* join = FindFriendWindows::instance()->CreateJoinRequestDlg(this, groupId, prompt, ids.at(1));
    if (!join)
        return;
    m_mapJoinDlg.insert(groupId, join);
    connect(join, &QObject::destroyed, this, [this, groupId] { m_mapJoinDlg.remove(groupId); });
    join->show();
}

void FindFriendDlg::onRefreshLogo(const CGroupDetail& group)
{
    if (QWidget* details = m_mapDetailsDlg.value(group.m_strGroupID))
        FindFriendWindows::instance()->SetGroupLogo(details, group);
}

}  // namespace KOVXU
