#include "client/UI/Group/ChoiceGroupTreeMembers.h"

#include "client/UI/Group/GroupLinks.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/PagedMemberListDlg.h"
#include "client/UI/Widget/WLineEdit.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBSearch.h"
#include "client/logic/Friend/CFriendMgr.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QPushButton>

namespace KOVXU {

namespace {

// Keeps the users of a search answer in the search table, all under one time.
void SaveSearchFriendData(const CFriendMap& users)
{
    const QString now = GetCurrentTimeString();
    QList<SearchInfoRecord> records;
    for (const CFriendSummary& user : users) {
        SearchInfoRecord record;
        record.searchTime = now;
        record.userId = user.m_strUserID;
        record.userType = QStringLiteral("1");
        record.name = user.m_strNickName;
        record.iconUrl = user.m_strFaceURL;
        record.iconPath = user.m_strFacePath;
        record.signature = user.m_strSignature;
        records.append(record);
    }
    if (DBSearch::AddLots(records) != 0)
        RCS_LOG(4, "ChoiceGroupTreeMembers", "DBSearch::AddLots OK");
    else
        RCS_LOG(2, "ChoiceGroupTreeMembers", "DBSearch::AddLots failed");
}

}  // namespace

ChoiceGroupTreeMembers::ChoiceGroupTreeMembers(QWidget* parent) : ChoiceGroupMembers(parent, true, 0)
{
    setTitle(grouplinks::Tr("分享广播"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    connect(CFriendMgr::GetInstance(), &CFriendMgr::signalSearchUsersResult, this,
            &ChoiceGroupTreeMembers::onSearchFriendsResult);
    connect(ui.findFriend, &QPushButton::clicked, this, &ChoiceGroupTreeMembers::slot_FindFriend);
    initData();
    resize(460, 443);
}

ChoiceGroupTreeMembers::ChoiceGroupTreeMembers(QWidget* parent, int) : ChoiceGroupMembers(parent, true, 1)
{
    setAttribute(Qt::WA_DeleteOnClose, true);
    connect(CFriendMgr::GetInstance(), &CFriendMgr::signalSearchUsersResult, this,
            &ChoiceGroupTreeMembers::onSearchFriendsResult);
    connect(ui.findFriend, &QPushButton::clicked, this, &ChoiceGroupTreeMembers::slot_FindFriend);
    resize(460, 443);
}

void ChoiceGroupTreeMembers::setUsedType(int type)
{
    m_iUsedType = type;
    if (type == 3)
        return;
    setTitle(type == 0 ? grouplinks::Tr("选择接收人") : grouplinks::Tr("选择好友"));
    ui.widgetTop->show();
    resize(460, 400);
}

void ChoiceGroupTreeMembers::slot_FindFriend()
{
    GroupUiServices& services = GroupUiServices::Get();
    const QString text = ui.lineEditName->realText().trimmed();
    if (text.isEmpty()) {
        services.ShowMessage(this, grouplinks::Tr("提示"), grouplinks::Tr("请输入搜索条件！"), 2);
        return;
    }
    QMap<QString, QString> conditions;
    static const QRegularExpression account(QStringLiteral("^[1-9]\\d{2,10}$"));
    if (account.match(text).hasMatch()) {
        conditions.insert(QStringLiteral("account"), text);
        if (text == services.UserId()) {
            services.ShowMessage(this, grouplinks::Tr("提示"), grouplinks::Tr("不能搜索自己的资料！"), 2);
            return;
        }
        if (services.IsFriend(text)) {
            if (services.IsInBlackList(text)) {
                if (services.ShowTip(this, grouplinks::Tr("提示"),
                                     grouplinks::Tr("此联系人已在您的黑名单，添加好友将会从黑名单中将其删除，"
                                                    "您确定要添加他为好友吗？"),
                                     1) == 1)
                    services.AddOrRestoreFriend(text);
            } else {
                services.ShowMessage(this, grouplinks::Tr("提示"),
                                     grouplinks::Tr("帐号%1已经是您的好友了。").arg(text), 3);
            }
            return;
        }
    } else {
        conditions.insert(QStringLiteral("nickname"), text);
    }
    m_bSearchPending = true;
    services.SearchUsers(conditions);
}

void ChoiceGroupTreeMembers::onSearchFriendsResult(const CFriendMap& users, int)
{
    // Answers to searches other windows started are theirs.
    if (!m_bSearchPending)
        return;
    m_bSearchPending = false;
    if (users.isEmpty())
        return;
    SaveSearchFriendData(users);
    SearchMemberListDlg results(nullptr);
    results.setSearchResult(users);
    results.initMemberList();
    if (GroupUiServices::Get().Exec(&results) == QDialog::Accepted) {
        for (const CFriendSummary& user : results.getSelectedMembers()) {
            if (m_lstChoicedId.contains(user.m_strUserID))
                continue;
            CFriendSummary copy = user;
            addChosen(PickerContact{user, copy.GetFacePath()});
        }
    }
    refreshCount();
}

}  // namespace KOVXU
