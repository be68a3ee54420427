/*
 * Shows a request to join a group and sends the answer to it. setApplyInfo has to run before an
 * answer is given, because it stores the group and user ids that the button handler passes to the
 * service. Clicks on the two links of the information line arrive in onClickedInfoLabel, which
 * signals the owner for a group or a friend and opens a stranger's profile itself. Those profile
 * windows stay in a map by user id until they are destroyed, so a second click brings up the open
 * one.
 */
#include "client/UI/Group/AdmReceiveInFGrpDlg.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Group/GroupForms.h"
#include "client/UI/Group/GroupLinks.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/core/KovPictureFunctions.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

// Serves the name and the id of the applicant. Both come from outside, so the label takes them as
// plain text.
QLabel* CentredLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumHeight(18);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

AdmReceiveInFGrpDlg::AdmReceiveInFGrpDlg(QWidget* parent) : BDialog(parent, true)
{
    QVBoxLayout* outer = groupforms::WorkColumn(this, "verticalLayout");
    auto* content = new QWidget(mWorkWidget);
    content->setObjectName(QStringLiteral("widget"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* row = new QHBoxLayout(content);
    row->setObjectName(QStringLiteral("horizontalLayout_4"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);

    auto* left = new QWidget(content);
    left->setObjectName(QStringLiteral("leftWidget"));
    left->setFixedWidth(120);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setObjectName(QStringLiteral("verticalLayout_4"));
    leftColumn->setSpacing(6);
    leftColumn->setContentsMargins(11, 11, 11, 11);
    m_head = new QLabel(left);
    m_head->setObjectName(QStringLiteral("headPicLabel"));
    m_head->setFixedSize(80, 80);
    leftColumn->addWidget(m_head, 0, Qt::AlignHCenter);
    m_name = CentredLabel(left, "nameLabel");
    m_id = CentredLabel(left, "idLabel");
    leftColumn->addWidget(m_name);
    leftColumn->addWidget(m_id);
    leftColumn->addStretch();
    row->addWidget(left);

    auto* right = new QWidget(content);
    right->setObjectName(QStringLiteral("rightWidget"));
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setObjectName(QStringLiteral("verticalLayout_5"));
    rightColumn->setSpacing(6);
    rightColumn->setContentsMargins(11, 11, 11, 36);
    m_info = new QLabel(right);
    m_info->setObjectName(QStringLiteral("infoLabel"));
    m_info->setWordWrap(true);
    // The line needs rich text for its links. With external opening off, a click ends in
    // linkActivated and so in onClickedInfoLabel, not in the system's handler for addresses.
    m_info->setTextFormat(Qt::RichText);
    m_info->setOpenExternalLinks(false);
    m_info->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                    Qt::LinksAccessibleByKeyboard);
    auto* messageTitle = new QLabel(grouplinks::Tr("验证信息："), right);
    messageTitle->setObjectName(QStringLiteral("label_2"));
    m_message = new QLabel(right);
    m_message->setObjectName(QStringLiteral("msgLabel"));
    m_message->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_rejectBox = new QGroupBox(grouplinks::Tr("输入拒绝信息"), right);
    m_rejectBox->setObjectName(QStringLiteral("groupBox"));
    m_rejectBox->setCheckable(true);
    m_rejectBox->setChecked(false);
    m_rejectBox->setMinimumHeight(50);
    auto* boxColumn = new QVBoxLayout(m_rejectBox);
    m_reason = new QLineEdit(m_rejectBox);
    m_reason->setObjectName(QStringLiteral("lineEdit"));
    m_reason->setMaxLength(20);
    boxColumn->addWidget(m_reason);
    m_rejectBox->hide();
    m_reason->hide();
    rightColumn->addWidget(m_info);
    rightColumn->addWidget(messageTitle);
    rightColumn->addWidget(m_message);
    rightColumn->addWidget(m_rejectBox);
    row->addWidget(right);
    outer->addWidget(content);

    QList<QPushButton*> buttons;
    // The order of the three matches the ids that the click handler tests: 0 accepts, 1 rejects, 2
    // ignores. Keep both in step.
    for (const auto& b : {std::make_pair("pushButtonOk", "同意"), std::make_pair("pushButtonReject", "拒绝"),
                          std::make_pair("pushButtonCancel", "忽略")}) {
        auto* button = new QPushButton(grouplinks::Tr(b.second));
        button->setObjectName(QString::fromLatin1(b.first));
        button->setFocusPolicy(Qt::NoFocus);
        buttons << button;
    }
    Q3ButtonGroup* group =
        groupforms::BottomBar(mWorkWidget, outer, "dlgBottomButtonGroup", buttons, 0, QMargins(11, 4, 11, 4));

    setTitle(grouplinks::Tr("添加群成员"));
    setTitleIconVisible(false);
    setFixedSize(402, 300);
    setAttribute(Qt::WA_DeleteOnClose, true);
    connect(m_info, &QLabel::linkActivated, this, &AdmReceiveInFGrpDlg::onClickedInfoLabel);
    connect(group, &Q3ButtonGroup::clicked, this, &AdmReceiveInFGrpDlg::onClickedDlgBottomButtonGroup);
    connect(m_rejectBox, &QGroupBox::clicked, this, &AdmReceiveInFGrpDlg::onClickedGroupBox);
}

AdmReceiveInFGrpDlg::~AdmReceiveInFGrpDlg() = default;

void AdmReceiveInFGrpDlg::setApplyInfo(const QStringList& info)
{
    // All six fields are read by position below, so a shorter list is dropped whole and the dialog
    // keeps its former contents and ids.
    if (info.size() < 6)
        return;
    setHeadPic(info.at(0));
    m_name->setText(WrapTextByWidth(info.at(1), m_name->width(), m_name->fontMetrics()));
    m_id->setText(info.at(2));
    m_userId = info.at(2);
    QString message = info.at(3);
    // One break at most is put in, after the 40th character: a message of 45 characters shows 40
    // and then 5 on a new line, one of exactly 40 stays whole. Further breaks are left to the
    // label's word wrap.
    if (message.size() > 40)
        message.insert(40, QLatin1Char('\n'));
    m_message->setText(message);
    m_groupId = info.at(4);
    m_info->setText(grouplinks::PersonLink(m_userId, info.at(1)) + grouplinks::Tr("申请加入群") +
                    grouplinks::GroupLink(m_groupId, info.at(5)));
}

void AdmReceiveInFGrpDlg::setHeadPic(const QString& path)
{
    QPixmap picture;
    LoadHeadPixmap(path, picture, kHeadFriend);
    // A picture that could not be loaded stays null; it is not scaled, and setting it leaves the
    // label empty.
    if (!picture.isNull())
        picture = picture.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_head->setPixmap(picture);
}

QString AdmReceiveInFGrpDlg::rejectReason() const
{
    return m_reason->text();
}

void AdmReceiveInFGrpDlg::onClickedDlgBottomButtonGroup(int id)
{
    // Ignoring sends no answer, so it comes ahead of the offline check and works without a
    // connection.
    if (id == 2) {
        close();
        return;
    }
    if (id != 0 && id != 1)
        return;
    GroupUiServices& services = GroupUiServices::Get();
    // The answer is sent before the window goes, so that a refusal can be said and tried again.
    if (services.IsOffline()) {
        services.ShowTip(this, grouplinks::Tr("提示"),
                         grouplinks::Tr("您已经处于离线状态，暂时无法处理入群申请，请上线后再次尝试！"), 2);
        return;
    }
    // The reason goes out with a rejection alone. The service reports success as 1; another value
    // leads to the tip below, with the stored ids untouched for the next click.
    const int result = id == 0 ? services.AcceptApply(m_groupId, m_userId)
                               : services.RejectApply(m_groupId, m_userId, rejectReason());
    if (result != 1) {
        services.ShowTip(this, grouplinks::Tr("提示"), grouplinks::Tr("处理入群申请失败，请稍后再试！"), 2);
        return;
    }
    setResult(id == 0 ? QDialog::Accepted : QDialog::Rejected);
    close();
}

void AdmReceiveInFGrpDlg::onClickedGroupBox(bool checked)
{
    m_reason->setVisible(checked);
}

void AdmReceiveInFGrpDlg::onClickedInfoLabel(const QString& link)
{
    QString kind;
    QString id;
    if (!grouplinks::ParseLink(link, &kind, &id))
        return;
    // A link of any other kind is taken as a person's, and its id as a user id.
    if (kind == QLatin1String("GID")) {
        emit sig_lookupGrpDetails(id);
        return;
    }
    GroupUiServices& services = GroupUiServices::Get();
    if (services.IsFriend(id)) {
        // A friend's profile is left to the receiver of the signal; the link carries the user id
        // alone, so the system id goes out empty.
        emit sig_openFriendProInfo(QString(), id);
        return;
    }
    // value() gives null for an id without an entry and also for an entry whose window is gone, so
    // both cases go on to make a new window.
    if (QWidget* open = m_strangers.value(id)) {
        if (open->isMinimized())
            open->showNormal();
        open->show();
        open->activateWindow();
        return;
    }
    QWidget* profile = services.CreateStrangerProfile(id);
    if (!profile)
        return;
    profile->show();
    // The map does not own the profile windows; this connection takes an entry out when its window
    // is destroyed.
    connect(profile, &QObject::destroyed, this, &AdmReceiveInFGrpDlg::onRemoveStrangerDetailsDlgMap);
    m_strangers.insert(id, profile);
}

void AdmReceiveInFGrpDlg::onRemoveStrangerDetailsDlgMap(QObject* object)
{
    if (!object)
        return;
    // The guarded pointer may already be null when destroyed() arrives, so a comparison with the
    // object alone could miss the entry; null entries are therefore dropped as well. erase()
    // returns the following position, which is why that branch does not step on.
    for (auto it = m_strangers.begin(); it != m_strangers.end();) {
        if (it.value() == object || it.value().isNull())
            it = m_strangers.erase(it);
        else
            ++it;
    }
}

}  // namespace KOVXU
