#include "client/UI/Dialog/FSendDlg/FSendSelectMemberDlg.h"

#include "client/UI/Dialog/FSendDlg/FSendDlg.h"
#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"
#include "client/core/KovPictureFunctions.h"

#include <QtGui/QStandardItemModel>

namespace KOVXU {

namespace {

constexpr int kNameRole = Qt::UserRole + 2;
constexpr int kHeadRole = Qt::UserRole + 3;

}  // namespace

FSendSelectMemberDlg::FSendSelectMemberDlg(QWidget* parent)
    : BDialog(parent, true), ui(new Ui::FSendSelectMemberDlg)
{
    ui->setupUi(mWorkWidget);
    initModels();
    setAttribute(Qt::WA_DeleteOnClose);
    signalMode = false;
    loadFriendTree();
    connect(ui->dlgBottomButtonGroup, &Q3ButtonGroup::clicked, this,
            &FSendSelectMemberDlg::onDlgBottomButtonGroupClicked);
    connect(ui->selectButtonGroup, &Q3ButtonGroup::clicked, this,
            &FSendSelectMemberDlg::onClickedSelectButtonGroup);
    connect(ui->leftTreeView, &QTreeView::clicked, this,
            &FSendSelectMemberDlg::onClickedItemGroupLeftTreeView);
}

FSendSelectMemberDlg::~FSendSelectMemberDlg()
{
    delete ui;
}

void FSendSelectMemberDlg::initModels()
{
    setTitle(QCoreApplication::translate("FSendSelectMemberDlg", "选择群成员"));
    resize(462, 402);
    leftModel = new QStandardItemModel(this);
    rightModel = new QStandardItemModel(this);
    ui->leftTreeView->setModel(leftModel);
    ui->rightTreeView->setModel(rightModel);
    setMinButtonHidden(false);
}

void FSendSelectMemberDlg::loadFriendTree()
{
    const QMap<QString, FriendSectionInfo> sections = SendDialogServices::Get().FriendSections();
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        if (section.key().isEmpty())
            continue;
        auto* row = new QStandardItem(section.value().m_strName);
        for (const CFriendSummary& summary : section.value().m_mapMembers) {
            const QString id = summary.m_strUserID;
            const QString name = !summary.m_strMemoName.isEmpty()   ? summary.m_strMemoName
                                 : !summary.m_strNickName.isEmpty() ? summary.m_strNickName
                                                                    : id;
            const QString head =
                !summary.m_strFacePath.isEmpty()
                    ? summary.m_strFacePath
                    : QStringLiteral("../Resources/Skins_1/Background/Friend_DefaultHead_0.png");
            auto* child = new QStandardItem(QIcon(GetFriendHeadPixmap(head)), name);
            child->setData(id, Qt::UserRole);
            child->setData(name, kNameRole);
            child->setData(head, kHeadRole);
            row->appendRow(child);
        }
        leftModel->appendRow(row);
    }
    ui->leftTreeView->expandAll();
}

void FSendSelectMemberDlg::onClickedItemGroupLeftTreeView(const QModelIndex& index)
{
    if (!index.isValid() || index.parent().isValid())
        return;
    ui->leftTreeView->setExpanded(index, !ui->leftTreeView->isExpanded(index));
}

void FSendSelectMemberDlg::onClickedSelectButtonGroup(int id)
{
    if (id == 0)
        addCurrentMember();
    else if (id == 1)
        removeCurrentMember();
}

bool FSendSelectMemberDlg::isSelected(const QString& userId) const
{
    for (int i = 0; i < rightModel->rowCount(); ++i) {
        if (rightModel->item(i)->data(Qt::UserRole).toString() == userId)
            return true;
    }
    return false;
}

void FSendSelectMemberDlg::addCurrentMember()
{
    const QModelIndex current = ui->leftTreeView->currentIndex();
    if (!current.isValid())
        return;
    const QString id = current.data(Qt::UserRole).toString();
    // Section rows carry no user: they pick no one.
    if (id.isEmpty() || isSelected(id))
        return;
    const QString name = current.data(kNameRole).toString();
    auto* row = new QStandardItem(QIcon(GetFriendHeadPixmap(current.data(kHeadRole).toString())), name);
    row->setData(id, Qt::UserRole);
    rightModel->appendRow(row);
    selection.insert(id, QStringList{id, QString(), name});
}

void FSendSelectMemberDlg::removeCurrentMember()
{
    const QModelIndex current = ui->rightTreeView->currentIndex();
    if (!current.isValid())
        return;
    selection.remove(current.data(Qt::UserRole).toString());
    rightModel->removeRow(current.row());
}

void FSendSelectMemberDlg::onDlgBottomButtonGroupClicked(int id)
{
    if (id == 0) {
        if (selection.isEmpty())
            return;
        if (signalMode) {
            emit signalSelectedFriendMap(selection);
        } else {
            auto* send = new FSendDlg();
            for (auto entry = selection.constBegin(); entry != selection.constEnd(); ++entry)
                send->addReceiver(entry.key(), entry.key());
            send->show();
        }
    }
    close();
}

}  // namespace KOVXU
