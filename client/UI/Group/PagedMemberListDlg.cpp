#include "client/UI/Group/PagedMemberListDlg.h"

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Group/GroupForms.h"
#include "client/UI/Group/GroupLinks.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Widget/ClickLabel.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

const char kRadioOn[] = ":/Icon/Skins_1/Icon/RadioButton_click.png";
const char kRadioOff[] = ":/Icon/Skins_1/Icon/RadioButton_unchecked.png";
const char kSearchDefaultHead[] = "../Resources/Skins_1/Background/Friend_DefaultHead_0.png";

}  // namespace

PagedMemberListDlg::PagedMemberListDlg(QWidget* parent, int rowsPerPage, bool radio, const QString& title,
                                       const QString& heading)
    : BDialog(parent, true), m_rowsPerPage(rowsPerPage), m_radio(radio)
{
    QVBoxLayout* outer = groupforms::WorkColumn(this, "verticalLayout_3");
    auto* center = new QWidget(mWorkWidget);
    center->setObjectName(QStringLiteral("centerWidget"));
    auto* column = new QVBoxLayout(center);
    column->setObjectName(QStringLiteral("verticalLayout"));
    if (!heading.isNull()) {
        auto* label = new QLabel(heading, center);
        label->setObjectName(QStringLiteral("label_6"));
        QFont bold = label->font();
        bold.setWeight(75);
        label->setFont(bold);
        column->addWidget(label);
    }
    m_tree = new QTreeWidget(center);
    m_tree->setObjectName(QStringLiteral("treeWidgetGroup"));
    m_tree->setIndentation(0);
    m_tree->header()->setDefaultSectionSize(110);
    m_tree->setRootIsDecorated(false);
    column->addWidget(m_tree);

    auto* links = new QWidget(center);
    links->setObjectName(QStringLiteral("widget_4"));
    links->setFixedHeight(28);
    links->setCursor(Qt::PointingHandCursor);
    auto* linkRow = new QHBoxLayout(links);
    linkRow->setObjectName(QStringLiteral("horizontalLayout_11"));
    linkRow->setSpacing(15);
    linkRow->setContentsMargins(-1, 7, -1, 7);
    linkRow->addStretch();
    m_prev = new ClickLabel(grouplinks::Tr("上页"), links);
    m_prev->setObjectName(QStringLiteral("labelPrevGroup"));
    m_next = new ClickLabel(grouplinks::Tr("下页"), links);
    m_next->setObjectName(QStringLiteral("labelNextGroup"));
    m_next->setCursor(Qt::PointingHandCursor);
    for (ClickLabel* link : {m_prev, m_next}) {
        QFont underlined = link->font();
        underlined.setUnderline(true);
        link->setFont(underlined);
        linkRow->addWidget(link);
    }
    column->addWidget(links);
    outer->addWidget(center);

    auto* bottom = new QWidget(mWorkWidget);
    bottom->setObjectName(QStringLiteral("dialogBottomWidget"));
    bottom->setMaximumHeight(40);
    auto* bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    bottomColumn->setSpacing(0);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    auto* group = new Q3ButtonGroup(bottom);
    group->setObjectName(QStringLiteral("buttonGroup"));
    group->setLayoutDirection(Qt::RightToLeft);
    auto* buttons = new QHBoxLayout(group);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setAlignment(Qt::AlignTop);
    m_cancel = new QToolButton(group);
    m_cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    m_cancel->setText(grouplinks::Tr("取消"));
    m_ok = new QToolButton(group);
    m_ok->setObjectName(QStringLiteral("pushButtonOK"));
    m_ok->setText(grouplinks::Tr("确定"));
    m_ok->setMinimumSize(60, 23);
    m_ok->setStyleSheet(
        QStringLiteral("background-image: url(:/Other/Skins_1/Background/pushButtonOk_normal.png);"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    buttons->addStretch();
    bottomColumn->addWidget(group);
    outer->addWidget(bottom);
    mWorkWidget->resize(458, 367);

    setMinButtonHidden(true);
    setTitle(title);
    if (radio) {
        m_tree->setColumnCount(4);
        m_tree->setHeaderLabels(
            {QString(), grouplinks::Tr("  头像"), grouplinks::Tr("  帐户"), grouplinks::Tr("  昵称")});
        for (int i = 0; i < 4; ++i)
            m_tree->setColumnWidth(i, QList<int>{30, 60, 100, 120}.at(i));
    } else {
        m_tree->setColumnCount(3);
        m_tree->setHeaderLabels(
            {grouplinks::Tr(" 头像"), grouplinks::Tr("  帐号"), grouplinks::Tr("  昵称")});
        for (int i = 0; i < 3; ++i)
            m_tree->setColumnWidth(i, QList<int>{60, 100, 120}.at(i));
    }
    connect(m_prev, &ClickLabel::clicked, this, &PagedMemberListDlg::clicklabelPrevGroupButton);
    connect(m_next, &ClickLabel::clicked, this, &PagedMemberListDlg::clicklabelNextGroupButton);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QToolButton::clicked, this, &QDialog::accept);
    resize(410, 340);
    m_prev->setEnabled(false);
    m_next->setEnabled(false);
}

QString PagedMemberListDlg::picturePath(const QString& face) const
{
    if (!face.isEmpty() && QFileInfo::exists(face))
        return face;
    if (m_radio || m_rowsPerPage == 10)
        return GetClientPath(kPathSkinBackground) + QStringLiteral("Friend_DefaultHead_0.png");
    return QString::fromLatin1(kSearchDefaultHead);
}

void PagedMemberListDlg::initMemberList()
{
    m_tree->clear();
    if (!m_radio) {
        m_tree->setSortingEnabled(false);
        m_tree->setDragEnabled(false);
        m_tree->setAutoScroll(false);
        m_tree->setRootIsDecorated(false);
    }
    m_people = buildList();
    m_page = 1;
    m_prev->setEnabled(false);
    drawRows(0, qMin(m_rowsPerPage, m_people.size()), true);
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(nullptr);
    m_next->setEnabled(m_people.size() > m_rowsPerPage);
}

void PagedMemberListDlg::clicklabelPrevGroupButton()
{
    if (!m_notBusy || m_page <= 1)
        return;
    m_notBusy = false;
    m_tree->clear();
    const int start = (m_page - 2) * m_rowsPerPage;
    m_next->setEnabled(true);
    if (start == 0)
        m_prev->setEnabled(false);
    drawRows(start, start + m_rowsPerPage, false);
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(nullptr);
    --m_page;
    m_notBusy = true;
}

void PagedMemberListDlg::clicklabelNextGroupButton()
{
    if (!m_notBusy || m_page * m_rowsPerPage >= m_people.size())
        return;
    m_notBusy = false;
    m_tree->clear();
    const int start = m_page * m_rowsPerPage;
    int end = start + m_rowsPerPage;
    if (m_people.size() <= end) {
        end = m_people.size();
        m_next->setEnabled(false);
    }
    m_prev->setEnabled(true);
    drawRows(start, end, false);
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(nullptr);
    ++m_page;
    m_notBusy = true;
}

void PagedMemberListDlg::drawRows(int start, int end, bool firstFill)
{
    for (int i = start; i < end && i < m_people.size(); ++i) {
        const PagedPerson& person = m_people.at(i);
        if (!person.shown)
            continue;
        auto* item = new QTreeWidgetItem(m_tree);
        const QString path = picturePath(person.face);
        QPixmap picture;
        // The search list and the first fill go through the head-picture loader; later pages
        // of the member lists load the file as it is.
        if (firstFill || !(m_radio || m_rowsPerPage == 10))
            LoadHeadPixmap(path, picture, kHeadFriend);
        else
            LoadPixmapByFormat(path, picture);
        const QString name =
            person.name.isEmpty() ? (firstFill ? fallbackName(person) : person.userId) : person.name;
        const int first = m_radio ? 1 : 0;
        if (m_radio) {
            item->setIcon(
                0, QIcon(QString::fromLatin1(firstFill || !isChosen(person.userId) ? kRadioOff : kRadioOn)));
        } else {
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(0, isChosen(person.userId) ? Qt::Checked : Qt::Unchecked);
        }
        item->setIcon(first, QIcon(picture));
        item->setText(first + 1, person.userId);
        item->setText(first + 2, name);
        for (int c = 0; c < m_tree->columnCount(); ++c)
            item->setData(c, Qt::UserRole, person.userId);
    }
}

DelMemberListDlg::DelMemberListDlg(QWidget* parent)
    : PagedMemberListDlg(parent, 10, false, grouplinks::Tr("群成员列表"),
                         grouplinks::Tr("请选择要删除的成员 "))
{
    connect(m_tree, &QTreeWidget::itemClicked, this, &DelMemberListDlg::SLOT_GetSelectedID);
}

QList<PagedPerson> DelMemberListDlg::buildList()
{
    QList<PagedPerson> people;
    const QMap<QString, CGroupMemberSummary> members = GroupUiServices::Get().GroupMembers(m_groupId);
    for (const CGroupMemberSummary& m : members)
        if (m.m_nAffiliation != 4 && m.m_nAffiliation != 3)
            people.append({m.m_strUserID, m.m_strNick, m.m_strLogoPath, true});
    return people;
}

bool DelMemberListDlg::isChosen(const QString& userId) const
{
    return !userId.isEmpty() && m_chosen.contains(userId);
}

QString DelMemberListDlg::fallbackName(const PagedPerson& person) const
{
    return GroupUiServices::Get().MemberDisplayName(m_groupId, person.userId);
}

void DelMemberListDlg::SLOT_GetSelectedID(QTreeWidgetItem* item, int column)
{
    if (!item)
        return;
    const QString id = item->data(column, Qt::UserRole).toString();
    if (item->checkState(0) == Qt::Checked) {
        if (!m_chosen.contains(id))
            m_chosen.append(id);
    } else {
        m_chosen.removeAll(id);
    }
}

TransferGroupDlg::TransferGroupDlg(QWidget* parent)
    : PagedMemberListDlg(parent, 10, true, grouplinks::Tr("群成员列表"), grouplinks::Tr("群成员列表："))
{
    connect(m_tree, &QTreeWidget::itemClicked, this, &TransferGroupDlg::SLOT_SetItemIcon);
    m_ok->setEnabled(false);
}

QList<PagedPerson> TransferGroupDlg::buildList()
{
    QList<PagedPerson> people;
    const QMap<QString, CGroupMemberSummary> members = GroupUiServices::Get().GroupMembers(m_groupId);
    for (const CGroupMemberSummary& m : members)
        people.append(
            {m.m_strUserID, m.m_strNick, m.m_strLogoPath, m.m_nAffiliation != 4 && m.m_nAffiliation != 3});
    return people;
}

bool TransferGroupDlg::isChosen(const QString& userId) const
{
    return !userId.isEmpty() && userId == m_chosen;
}

QString TransferGroupDlg::fallbackName(const PagedPerson& person) const
{
    return GroupUiServices::Get().MemberDisplayName(m_groupId, person.userId);
}

void TransferGroupDlg::SLOT_SetItemIcon(QTreeWidgetItem* item, int)
{
    if (!item)
        return;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_tree->topLevelItem(i);
        if (row == item) {
            row->setIcon(0, QIcon(QString::fromLatin1(kRadioOn)));
            m_chosen = row->data(2, Qt::UserRole).toString();
        } else {
            row->setIcon(0, QIcon(QString::fromLatin1(kRadioOff)));
        }
    }
    m_ok->setEnabled(true);
}

void TransferGroupDlg::GetMemberData(const QString& groupId, int errorCode, const QString&)
{
    if (groupId != m_groupId || errorCode != 0)
        return;
    initMemberList();
}

SearchMemberListDlg::SearchMemberListDlg(QWidget* parent)
    : PagedMemberListDlg(parent, 7, false, grouplinks::Tr("添加群成员"), QString())
{
    connect(m_tree, &QTreeWidget::itemClicked, this, &SearchMemberListDlg::SLOT_GetSelectedID);
}

QList<PagedPerson> SearchMemberListDlg::buildList()
{
    QList<PagedPerson> people;
    for (const CFriendSummary& user : m_users)
        people.append({user.m_strUserID, user.m_strNickName, user.m_strFacePath, true});
    return people;
}

bool SearchMemberListDlg::isChosen(const QString& userId) const
{
    if (userId.isEmpty())
        return false;
    for (const CFriendSummary& chosen : m_chosen)
        if (chosen.m_strUserID == userId)
            return true;
    return false;
}

void SearchMemberListDlg::SLOT_GetSelectedID(QTreeWidgetItem* item, int column)
{
    if (!item)
        return;
    const QString id = item->data(column, Qt::UserRole).toString();
    if (item->checkState(0) == Qt::Checked) {
        if (!isChosen(id) && m_users.contains(id))
            m_chosen.append(m_users.value(id));
    } else {
        for (int i = m_chosen.size() - 1; i >= 0; --i)
            if (m_chosen.at(i).m_strUserID == id)
                m_chosen.removeAt(i);
    }
}

}  // namespace KOVXU
