// The window, its three views, the page switching, the controls of each role and view, and the
// network state. The settings, members, logo and notices pages are in FGroupDetailsPages.cpp.
#include "client/UI/Group/FGroupDetailsDlg.h"

#include "client/UI/Group/GroupForms.h"
#include "client/UI/Group/GroupLinks.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"

#include <QtGui/QFontMetrics>

namespace KOVXU {

using grouplinks::Tr;

namespace {

qint16 ViewKindOf(int groupType)
{
    return groupType == GroupType_Preassigned ? 1 : groupType == GroupType_PreassignedTree ? 2 : 0;
}

// A tool tip that shows an outside text as it is, never as markup.
QString PlainTip(const QString& text)
{
    return text.isEmpty() ? QString()
                          : QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

}  // namespace

FGroupDetailsDlg::FGroupDetailsDlg(QWidget* parent) : BDialog(parent, true), m_ui(new Ui::FGroupDetailsDlg)
{
    setStandaloneWindow(true);
    auto* formWidget = new QWidget(mWorkWidget);
    m_ui->setupUi(formWidget);
    groupforms::WorkColumn(this, "formColumn")->addWidget(formWidget);
    setMinButtonHidden(false);
    setAttribute(Qt::WA_DeleteOnClose);
    setTitleIcon(QStringLiteral("../Resources/Skins_1/Icon/friendPro.png"));
    setFixedSize(521, 449);
    for (QLabel* label : {m_ui->FGroupIDLabel, m_ui->FGroupCreatorLabel})
        label->setTextFormat(Qt::PlainText);

    m_ui->FGroupHeadLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_ui->treeWidget->setIndentation(0);
    m_ui->treeWidget->setRootIsDecorated(false);
    const int widths[] = {55, 55, 120, 120};
    for (int i = 0; i < 4; ++i)
        m_ui->treeWidget->setColumnWidth(i, widths[i]);
    m_ui->treeWidget->header()->setDefaultAlignment(Qt::AlignCenter);
    m_ui->pushButtonOk->setFocus();
    m_ui->pushButtonOk->setDefault(true);
    groupforms::CategoryDropDown(m_ui->byTypeComboBox);
    m_ui->bottonFunctionButtonGroup->hide();

    connect(m_ui->leftButtonGroup, &Q3ButtonGroup::clicked, this,
            &FGroupDetailsDlg::onSwitchPageButtonGroupClicked);
    connect(m_ui->dialogBottomButtonGroup, &Q3ButtonGroup::clicked, this,
            &FGroupDetailsDlg::onDialogBottomButtonGroupClicked);
    connect(m_ui->alterFGroupHeadPicButton, &QPushButton::clicked, this,
            &FGroupDetailsDlg::onChangeFGroupHeadPicture);
    connect(m_ui->stackedWidget, &QStackedWidget::currentChanged, this,
            &FGroupDetailsDlg::onStackedWidgetPageChange);
    connect(m_ui->buttonGroup, &Q3ButtonGroup::clicked, this,
            &FGroupDetailsDlg::onRadioButtonGroupCredClicked);
    connect(m_ui->buttonGroup_2, &Q3ButtonGroup::clicked, this,
            &FGroupDetailsDlg::onRadioButtonGroupMsgPolicyClicked);
    connect(m_ui->pushButtonSendNotice, &QPushButton::clicked, this, &FGroupDetailsDlg::onSendNoticedClicked);
    connect(m_ui->FGrpBriefPlainTextEdit, &QPlainTextEdit::textChanged, this,
            &FGroupDetailsDlg::onFGrpBriefPlainTextEditChange);
    connect(m_ui->bottonFunctionButtonGroup, &Q3ButtonGroup::clicked, this,
            &FGroupDetailsDlg::onClickedbottonFunctionButtonGroup);
    connect(m_ui->treeWidget, &QTreeWidget::itemClicked, this, &FGroupDetailsDlg::onClickMemberItem);
    if (LoginManager* login = GroupUiServices::Get().Login())
        connect(login, &LoginManager::SigNetworkStatus, this, &FGroupDetailsDlg::slot_NetworkStatus);

    m_ui->pushButtonApply->setEnabled(false);
    qRegisterMetaType<GROUP_MESSAGE_POLICY>("GROUP_MESSAGE_POLICY");
    qRegisterMetaType<CGroupDetail>("CGroupDetail");

    CGroupMgr* groups = CGroupMgr::GetInstance();
    connect(groups, &CGroupMgr::Response_GetGroupConfig, this, &FGroupDetailsDlg::onSucceedGetFGroupDetails);
    connect(groups, &CGroupMgr::Response_MemberRemove, this, &FGroupDetailsDlg::onSucceedAdmKickMember);
    connect(groups, &CGroupMgr::Signal_New_Member, this, &FGroupDetailsDlg::onSucceedAdmAddMember);
    connect(groups, &CGroupMgr::Signal_Change_Nick, this, &FGroupDetailsDlg::onSucceedReceivedGroupName);
    connect(m_ui->treeWidget, &QTreeWidget::itemClicked, this, &FGroupDetailsDlg::SetDelEnable);
}

FGroupDetailsDlg::~FGroupDetailsDlg()
{
    delete m_ui;
}

bool FGroupDetailsDlg::eventFilter(QObject* watched, QEvent* event)
{
    return BDialog::eventFilter(watched, event);
}

QString FGroupDetailsDlg::ownId() const
{
    return CUser::GetInstance()->GetUserID();
}

QString FGroupDetailsDlg::ownNick() const
{
    return CGroupMember(m_groupId, ownId()).GetMemberNick();
}

void FGroupDetailsDlg::offlineTip(const char* text)
{
    GroupUiServices::Get().ShowTip(this, Tr("提示"), Tr(text), 2);
}

void FGroupDetailsDlg::setFGroupID(const QString& groupId)
{
    CGroup group(groupId);
    GroupUiServices& services = GroupUiServices::Get();
    if (!services.IsOffline())
        group.Request_GetConfig();
    const CGroupDetail detail = group.GetDetail();
    m_groupId = groupId;
    showGroupDetail(detail);
    m_viewKind = ViewKindOf(detail.m_nGroupType);
    m_ui->lineEdit->setText(ownNick());
    // Only the owner's configuration changes are taken by the group logic, so only the owner gets
    // the configuration fields (and OK and Apply send the configuration); administrators keep the
    // member functions.
    m_admin = detail.m_nAffiliation == Affiliation_Owner || detail.m_nAffiliation == Affiliation_Admin;
    if (detail.m_nAffiliation == Affiliation_Owner) {
        if (m_viewKind == 0) {
            setEditable(true);
        } else {
            setEditable(false);
            m_editable = true;
        }
    } else {
        setEditable(false);
    }
    applyRoleLayout(m_viewKind, m_admin);
    if (services.IsOffline())
        setOfflineSetEnabled(false, true);
}

void FGroupDetailsDlg::showGroupDetail(const CGroupDetail& detail)
{
    m_viewKind = ViewKindOf(detail.m_nGroupType);
    showRecordLogo(detail);
    m_ui->FGroupIDLabel->setText(detail.m_strGroupID);
    CGroup group(detail.m_strGroupID);
    setTitle(Tr("群资料-") + (group.GetGroupID().isEmpty() ? detail.m_strGroupName : group.GetGroupName()));
    if (detail.m_nGroupType == GroupType_Preassigned || detail.m_nGroupType == GroupType_PreassignedTree) {
        m_ui->label_2->setText(Tr("管理员："));
        if (!detail.m_strAdminNames.isEmpty())
            m_ui->FGroupCreatorLabel->setText(QFontMetrics(m_ui->FGroupCreatorLabel->font())
                                                  .elidedText(detail.m_strAdminNames, Qt::ElideRight, 120));
    } else {
        const CGroupMemberSummary owner = group.GetOwnerSummary();
        if (owner.m_nAffiliation == Affiliation_Owner || owner.m_nAffiliation == Affiliation_Admin)
            m_ui->FGroupCreatorLabel->setText(owner.m_strUserID);
    }
    m_ui->FgroupLabelLineEdit->setText(detail.m_strGroupLabel);
    m_ui->FgroupLabelLineEdit->setToolTip(PlainTip(detail.m_strGroupLabel));
    m_ui->FgroupLabelLineEdit->setCursorPosition(0);
    m_ui->FGroupNameLineEdit->setText(detail.m_strGroupName);
    if (detail.m_nGroupSort <= 20)
        m_ui->byTypeComboBox->setCurrentIndex(detail.m_nGroupSort);
    // A stored description within the limit is no edit; a longer one is cut by the watch, which
    // then counts as one.
    m_lastBriefText =
        grouplinks::ByteLength(detail.m_strGroupDesc) <= kBriefBytes ? detail.m_strGroupDesc : QString();
    m_ui->FGrpBriefPlainTextEdit->setPlainText(detail.m_strGroupDesc);
    m_lastBriefText = m_ui->FGrpBriefPlainTextEdit->toPlainText();
    if (detail.m_nAffiliation == Affiliation_Owner) {
        m_ui->FgroupLabelLineEdit->setPlaceholderText(Tr("可输入60个汉字或120个字符"));
        m_ui->FGroupNameLineEdit->setPlaceholderText(Tr("可输入10-20位"));
        m_ui->FGrpBriefPlainTextEdit->setPlaceholderText(Tr("可输入50个汉字或100个字符"));
    }
    fillMemberList(detail.m_strGroupID);
    loadGroupNotices(detail.m_strGroupID);
}

void FGroupDetailsDlg::onSucceedGetFGroupDetails(const QString& error, const CGroupDetail& detail)
{
    if (error.isNull() && !m_groupId.isEmpty() && detail.m_strGroupID == m_groupId)
        showGroupDetail(detail);
    m_ui->pushButtonApply->setEnabled(false);
    m_changed = false;
    connectChangeWatchers();
}

void FGroupDetailsDlg::connectChangeWatchers()
{
    if (m_watchersConnected)
        return;
    m_watchersConnected = true;
    using Text = void (FGroupDetailsDlg::*)(const QString&);
    using Flag = void (FGroupDetailsDlg::*)(bool);
    for (WLineEdit* edit : {m_ui->FGroupNameLineEdit, m_ui->FgroupLabelLineEdit, m_ui->lineEdit})
        connect(edit, &QLineEdit::textChanged, this,
                static_cast<Text>(&FGroupDetailsDlg::Slot_ChangeApplyButtonStatus));
    connect(m_ui->byTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { Slot_ChangeApplyButtonStatus(); });
    for (QRadioButton* radio : m_ui->stackedWidget->findChildren<QRadioButton*>())
        connect(radio, &QRadioButton::toggled, this,
                static_cast<Flag>(&FGroupDetailsDlg::Slot_ChangeApplyButtonStatus));
}

void FGroupDetailsDlg::setApplyMode(int mode)
{
    m_applyMode = mode;
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->pushButton_2, m_ui->pushButton_3,
                                                      m_ui->pushButton_4, m_ui->pushButton_5,
                                                      m_ui->alterFGroupHeadPicButton, m_ui->pushButtonApply})
        w->hide();
    m_ui->pushButtonOk->setText(Tr("申请入群"));
}

void FGroupDetailsDlg::setEditable(bool editable)
{
    m_editable = editable;
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui->radioButton, m_ui->radioButton_2, m_ui->FGroupNameLineEdit, m_ui->byTypeComboBox,
             m_ui->FgroupLabelLineEdit, m_ui->FGrpBriefPlainTextEdit})
        w->setEnabled(editable);
    m_ui->alterFGroupHeadPicButton->setVisible(editable);
    m_ui->pushButtonSendNotice->setVisible(editable);
}

void FGroupDetailsDlg::showSearchedGroup(GroupSearchItem item)
{
    showSearchedLogo(item);
    m_ui->FGroupIDLabel->setText(item.group.m_strGroupID);
    m_searchedGroupId = item.group.m_strGroupID;
    setTitle(Tr("群资料-") + item.group.m_strGroupName);
    m_ui->FGroupCreatorLabel->setText(item.owner.m_strUserID);
    m_searchedOwnerId = item.owner.m_strUserID;
    const QString label = item.group.m_strGroupLabel;
    const QFontMetrics metrics(font());
    QString shown = label;
    if (!label.isEmpty() && metrics.horizontalAdvance(label) > 230) {
        for (int n = 1; n <= label.size(); ++n) {
            if (metrics.horizontalAdvance(label.left(n)) > 230) {
                shown = label.left(n);
                break;
            }
        }
    }
    m_ui->FgroupLabelLineEdit->setText(shown);
    m_ui->FgroupLabelLineEdit->setToolTip(PlainTip(label));
    m_ui->FGroupNameLineEdit->setText(item.group.m_strGroupName);
    if (item.group.m_nGroupSort <= 20)
        m_ui->byTypeComboBox->setCurrentIndex(item.group.m_nGroupSort);
    m_ui->FGrpBriefPlainTextEdit->setPlainText(item.group.m_strGroupDesc);
}

void FGroupDetailsDlg::setTreeGroupID(const QString& groupId)
{
    CTreeGroupItem item;
    CGroup::GetGroupTreeInfo(groupId, &item);
    if (item.groupid.isEmpty())
        item = CGroupMgr::GetInstance()->GetTreeGroupItem(groupId);
    m_groupId = groupId;
    m_viewKind = 2;
    showTreeGroupDetail(item);
    setEditable(false);
    hideTreeGroupPages();
    if (GroupUiServices::Get().IsOffline())
        setOfflineSetEnabled(false, true);
}

void FGroupDetailsDlg::showTreeGroupDetail(const CTreeGroupItem& item)
{
    setTreeGroupLogo(item.localLogoPath, item.groupid);
    m_ui->FGroupIDLabel->setText(item.groupid);
    if (!item.groupname.isEmpty())
        setTitle(Tr("群资料-") + item.groupname);
    m_ui->FgroupLabelLineEdit->setText(QString());
    m_ui->FgroupLabelLineEdit->setToolTip(QString());
    m_ui->FgroupLabelLineEdit->setCursorPosition(0);
    m_ui->byTypeComboBox->setCurrentIndex(20);
    m_ui->label_2->setText(Tr("管理员："));
    m_ui->FGroupCreatorLabel->setText(item.adminnick);
    m_ui->FGroupNameLineEdit->setText(item.groupname);
    m_ui->FGrpBriefPlainTextEdit->setPlainText(item.groupdesc);
    fillMemberList(item.groupid);
}

void FGroupDetailsDlg::hideTreeGroupPages()
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui->pushButton_4, m_ui->pushButton_3, m_ui->pushButton_5, m_ui->bottonFunctionButtonGroup,
             m_ui->widget_2, m_ui->buttonGroup_2, m_ui->label_9, m_ui->line, m_ui->buttonGroup,
             m_ui->pushButtonSendNotice, m_ui->label_5, m_ui->byTypeComboBox})
        w->hide();
    m_ui->pushButton_2->show();
}

void FGroupDetailsDlg::applyRoleLayout(int viewKind, bool admin)
{
    m_ui->pushButton_5->setVisible(viewKind != 0);
    const bool shared = viewKind == 1 || viewKind == 2;
    if (admin) {
        m_ui->bottonFunctionButtonGroup->show();
        if (shared) {
            m_ui->bTransferGroup->hide();
            m_ui->lineEdit->setEnabled(true);
            m_ui->pushButtonSendNotice->show();
        }
    } else {
        if (shared) {
            m_ui->lineEdit->setEnabled(false);
            m_ui->pushButtonSendNotice->hide();
        }
        m_ui->bottonFunctionButtonGroup->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->label_9, m_ui->line, m_ui->buttonGroup,
                                                      m_ui->label_5, m_ui->byTypeComboBox})
        w->setVisible(!shared);
}

void FGroupDetailsDlg::onSwitchPageButtonGroupClicked(int id)
{
    if (id >= 0 && id <= 4)
        m_ui->stackedWidget->setCurrentIndex(id);
}

void FGroupDetailsDlg::selectPage(int index)
{
    if (index < 0 || index > 4)
        return;
    if (QAbstractButton* button = m_ui->leftButtonGroup->find(index))
        button->click();
}

void FGroupDetailsDlg::onStackedWidgetPageChange(int)
{
    applyRoleLayout(m_viewKind, m_admin);
}

void FGroupDetailsDlg::clickEditButton()
{
    m_ui->alterFGroupHeadPicButton->click();
}

void FGroupDetailsDlg::setPageButtonsVisible(int mode)
{
    if (mode != 1 && mode != 2)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->pushButton_2, m_ui->pushButton_3,
                                                      m_ui->pushButton_4, m_ui->pushButton_5})
        w->setVisible(mode == 1);
}

void FGroupDetailsDlg::setOfflineSetEnabled(bool enabled, bool joinType)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui->btAddMember, m_ui->bTransferGroup, m_ui->btDeleteMember, m_ui->alterFGroupHeadPicButton,
             m_ui->lineEdit, m_ui->radioButton_4, m_ui->radioButton_5, m_ui->radioButton_6,
             m_ui->radioButton_7, m_ui->radioButton_8, m_ui->pushButtonOk, m_ui->pushButtonApply})
        w->setEnabled(enabled);
    if (joinType) {
        m_ui->radioButton->setEnabled(enabled);
        m_ui->radioButton_2->setEnabled(enabled);
    }
}

void FGroupDetailsDlg::slot_NetworkStatus(NetStatus status)
{
    qInfo("NetStatus:%d", int(status));
    if (status == NET_STATUS_ONLINE) {
        setOfflineSetEnabled(true, false);
        const bool owner = CGroup(m_groupId).GetAffiliation() == Affiliation_Owner;
        m_ui->radioButton->setEnabled(owner);
        m_ui->radioButton_2->setEnabled(owner);
    } else {
        setOfflineSetEnabled(false, true);
    }
}

}  // namespace KOVXU
