#include "client/UI/Group/SelectGroupDlg.h"

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Group/GroupForms.h"
#include "client/UI/Group/GroupLinks.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Widget/LinkmanCarItem.h"
#include "client/core/KovPictureFunctions.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

const char kGroupIcon[] = "../Resources/Skins_1/Icon/GroupTreeNormal.png";

QPixmap GroupIcon()
{
    QPixmap icon;
    LoadHeadPixmap(QString::fromLatin1(kGroupIcon), icon, kHeadFriend);
    if (icon.isNull())
        icon.load(QString::fromLatin1(kGroupIcon));
    return icon;
}

void SetUpTree(QTreeWidget* tree)
{
    tree->setColumnCount(1);
    tree->header()->setVisible(false);
    tree->setRootIsDecorated(true);
    tree->setSortingEnabled(false);
    tree->setDragEnabled(false);
    tree->setAutoScroll(false);
    tree->setExpandsOnDoubleClick(false);
}

QWidget* Frame(QWidget* parent, const char* name)
{
    auto* frame = new QWidget(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setStyleSheet(QStringLiteral("#%1{border:1px solid rgb(239,239,239);background:rgb(239,239,239);}")
                             .arg(QString::fromLatin1(name)));
    auto* layout = new QVBoxLayout(frame);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 0, 2);
    return frame;
}

}  // namespace

SelectGroupDlg::SelectGroupDlg(QWidget* parent) : BDialog(parent, true)
{
    QVBoxLayout* outer = groupforms::WorkColumn(this, "verticalLayout");
    auto* content = new QWidget(mWorkWidget);
    content->setObjectName(QStringLiteral("widget"));
    auto* row = new QHBoxLayout(content);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(9);
    row->setContentsMargins(9, 9, 9, 9);

    QWidget* left = Frame(content, "centerWidget");
    m_groupTree = new QTreeWidget(left);
    m_groupTree->setObjectName(QStringLiteral("treeWidgetGroup"));
    m_groupTree->setFixedWidth(212);
    m_groupTree->setMinimumHeight(306);
    m_groupTree->setIndentation(10);
    SetUpTree(m_groupTree);
    m_groupTree->setStyleSheet(QStringLiteral(
        "QTreeView::branch:has-children:!has-siblings:closed,QTreeView::branch:closed:has-children:has-"
        "siblings"
        "{border-image: none;image: url(../Resources/Skins_1/Icon/treegroupjia.png);}"
        "QTreeView::branch:open:has-children:!has-siblings,QTreeView::branch:open:has-children:has-siblings"
        "{border-image: none;image: url(../Resources/Skins_1/Icon/treegroupjian.png);}"
        "QTreeView::branch{image:none;}"));
    left->layout()->addWidget(m_groupTree);
    row->addWidget(left);

    QWidget* right = Frame(content, "widgetChoiced");
    m_count = new QLabel(grouplinks::Tr("已选择0个群"), right);
    m_count->setObjectName(QStringLiteral("labelChoice"));
    m_count->setFixedSize(208, 35);
    QFont bold = m_count->font();
    bold.setBold(true);
    m_count->setFont(bold);
    m_count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_selected = new QTreeWidget(right);
    m_selected->setObjectName(QStringLiteral("treeWidgetSelected"));
    m_selected->setFixedWidth(212);
    m_selected->setMinimumHeight(236);
    m_selected->setFocusPolicy(Qt::NoFocus);
    m_selected->setIndentation(0);
    SetUpTree(m_selected);
    right->layout()->addWidget(m_count);
    right->layout()->addWidget(m_selected);
    row->addWidget(right);
    outer->addWidget(content);

    auto* bottom = new QWidget(mWorkWidget);
    bottom->setObjectName(QStringLiteral("dialogBottomWidget"));
    bottom->setFixedHeight(35);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    bottomRow->setSpacing(0);
    bottomRow->setContentsMargins(9, 3, 9, 9);
    auto* group = new Q3ButtonGroup(bottom);
    group->setObjectName(QStringLiteral("buttonGroup"));
    group->setLayoutDirection(Qt::RightToLeft);
    auto* buttons = new QHBoxLayout(group);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_cancel = new QPushButton(grouplinks::Tr("取消"), group);
    m_cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    m_ok = new QPushButton(grouplinks::Tr("确定"), group);
    m_ok->setObjectName(QStringLiteral("pushButtonOK"));
    m_ok->setStyleSheet(
        QStringLiteral("background-image: url(:/Other/Skins_1/Background/pushButtonOk_normal.png);"));
    for (QPushButton* button : {m_cancel, m_ok}) {
        button->setFixedSize(60, 23);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    bottomRow->addWidget(group);
    outer->addWidget(bottom);

    setTitle(grouplinks::Tr("选择发公告企业群"));
    setTitleIcon(QStringLiteral(":/Icon/Skins_1/Icon/searchIcon.png"));
    setMinButtonHidden(false);
    resize(460, 443);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_groupTree, &QTreeWidget::itemClicked, this, &SelectGroupDlg::GetSelectedItems);
}

void SelectGroupDlg::InitGroupTree()
{
    if (m_rootId.isEmpty())
        return;
    m_groupTree->clear();
    GroupUiServices& services = GroupUiServices::Get();
    QList<CTreeGroupItem> records;
    for (const QString& id : services.TreeGroupIds())
        records.append(services.TreeGroup(id));
    const CTreeGroupItem root = services.TreeGroup(m_rootId);
    QTreeWidgetItem* rootRow = AddTreeGroupItem(nullptr, root);
    // Each group is placed once: a father chain that comes back to a placed group ends there.
    QSet<QString> placed{root.groupid};
    AddChildGroupItems(rootRow, root.groupid, records, &placed);
}

QTreeWidgetItem* SelectGroupDlg::AddTreeGroupItem(QTreeWidgetItem* parent, const CTreeGroupItem& record)
{
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_groupTree);
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    row->setCheckState(0, Qt::Unchecked);
    row->setIcon(0, QIcon(GroupIcon()));
    row->setText(0, record.groupname.isEmpty() ? record.groupid : record.groupname);
    row->setData(0, Qt::UserRole, record.groupid);
    return row;
}

void SelectGroupDlg::AddChildGroupItems(QTreeWidgetItem* parent, const QString& parentId,
                                        const QList<CTreeGroupItem>& records, QSet<QString>* placed)
{
    for (const CTreeGroupItem& record : records) {
        if (record.fatherid != parentId || placed->contains(record.groupid))
            continue;
        placed->insert(record.groupid);
        QTreeWidgetItem* row = AddTreeGroupItem(parent, record);
        if (record.ifhasson == QLatin1String("1"))
            AddChildGroupItems(row, record.groupid, records, placed);
    }
}

void SelectGroupDlg::GetSelectedItems(QTreeWidgetItem* row, int)
{
    if (!m_notBusy || !row)
        return;
    m_notBusy = false;
    const QString id = row->data(0, Qt::UserRole).toString();
    if (row->checkState(0) == Qt::Checked)
        AddSelectItem(id);
    else
        RemoveSelectItem(id);
    refreshCount();
    m_notBusy = true;
}

void SelectGroupDlg::AddSelectItem(const QString& groupId)
{
    if (IsSelectItemExist(groupId))
        return;
    const CTreeGroupItem record = GroupUiServices::Get().TreeGroup(groupId);
    const QString name = record.groupname.isEmpty() ? groupId : record.groupname;
    auto* row = new QTreeWidgetItem(m_selected);
    auto* card = new LinkmanCarItem(row, this);
    connect(card, qOverload<LinkmanCarItem*>(&LinkmanCarItem::sl_deleteGroupItem), this,
            &SelectGroupDlg::RemoveAndChangeItem);
    card->setItemId(groupId);
    card->setSmallItemInfo(GroupIcon(), name);
    m_selected->setItemWidget(row, 0, card);
}

void SelectGroupDlg::RemoveSelectItem(const QString& groupId)
{
    for (int i = 0; i < m_selected->topLevelItemCount(); ++i) {
        auto* card = qobject_cast<LinkmanCarItem*>(m_selected->itemWidget(m_selected->topLevelItem(i), 0));
        if (card && card->itemId() == groupId) {
            delete m_selected->takeTopLevelItem(i);
            return;
        }
    }
}

bool SelectGroupDlg::IsSelectItemExist(const QString& groupId) const
{
    for (int i = 0; i < m_selected->topLevelItemCount(); ++i) {
        auto* card = qobject_cast<LinkmanCarItem*>(m_selected->itemWidget(m_selected->topLevelItem(i), 0));
        if (card && card->itemId() == groupId)
            return true;
    }
    return false;
}

void SelectGroupDlg::RemoveAndChangeItem(LinkmanCarItem* card)
{
    if (!card || card->itemId().isEmpty())
        return;
    const QString id = card->itemId();
    // The view releases the card itself later, so the click that is still running on it ends safely.
    const int index = m_selected->indexOfTopLevelItem(card->treeItem());
    if (index >= 0)
        delete m_selected->takeTopLevelItem(index);
    UncheckGroupItem(id);
    refreshCount();
}

void SelectGroupDlg::UncheckGroupItem(const QString& groupId)
{
    QList<QTreeWidgetItem*> stack;
    for (int i = m_groupTree->topLevelItemCount() - 1; i >= 0; --i)
        stack.append(m_groupTree->topLevelItem(i));
    while (!stack.isEmpty()) {
        QTreeWidgetItem* row = stack.takeLast();
        if (row->data(0, Qt::UserRole).toString() == groupId) {
            row->setCheckState(0, Qt::Unchecked);
            if (!row->parent())
                return;
            continue;
        }
        for (int i = row->childCount() - 1; i >= 0; --i)
            stack.append(row->child(i));
    }
}

void SelectGroupDlg::refreshCount()
{
    m_count->setText(grouplinks::Tr("已选择%1个群").arg(m_selected->topLevelItemCount()));
}

QStringList SelectGroupDlg::GetSelectedGroupIDs() const
{
    QStringList ids;
    for (int i = 0; i < m_selected->topLevelItemCount(); ++i)
        if (auto* card =
                qobject_cast<LinkmanCarItem*>(m_selected->itemWidget(m_selected->topLevelItem(i), 0)))
            ids << card->itemId();
    return ids;
}

}  // namespace KOVXU
