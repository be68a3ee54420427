#include "client/UI/Friend/AddFriendDlg.h"

#include "client/UI/Friend/FindFriendDlg.h"
#include "client/UI/Friend/FriendDlgText.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

QString ResponseText(E_ADD_RESPONES_TYPE type)
{
    switch (type) {
        case ADD_RESPONES_WAIT_CONFIRM:
            return QStringLiteral("好友请求已发送，请等待对方验证。");
        case ADD_RESPONES_ALREADY_FRIEND:
            return QStringLiteral("对方已经是您的好友。");
        case ADD_RESPONES_NOT_ALLOWED:
            return QStringLiteral("对方拒绝任何人添加其为好友。");
        case ADD_RESPONES_NEED_VERIFY:
            return QStringLiteral("对方需要验证信息。");
        case ADD_RESPONES_BECAME_FRIEND:
            return QStringLiteral("您已成功添加对方为好友。");
        case ADD_RESPONES_TIMEOUT:
            return QStringLiteral("请求超时，请稍后再试。");
        case ADD_RESPONES_QUOTA_EXCEEDED:
            return QStringLiteral("您的好友数量已达上限。");
        case ADD_RESPONES_SEND_FAILED:
        case ADD_RESPONES_FAILED:
        default:
            return QStringLiteral("添加好友失败，请稍后再试。");
    }
}

}  // namespace

AddFriendDlg::AddFriendDlg(QWidget* parent) : BDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("AddFriendDlg"));
    setTitle(QStringLiteral("添加好友"));
    m_pHead = new QLabel(this);
    m_pName = PlainLabel(QString(), this);
    m_pName->setObjectName(QStringLiteral("name"));
    m_pText = PlainLabel(QString(), this);
    m_pText->setObjectName(QStringLiteral("text"));
    m_pStatus = PlainLabel(QString(), this);
    m_pStatus->setObjectName(QStringLiteral("status"));
    m_pVerifyText = new QLineEdit(this);
    m_pVerifyText->setObjectName(QStringLiteral("verifyText"));
    m_pVerifyText->setMaxLength(100);
    m_pVerifyText->setPlaceholderText(QStringLiteral("请输入验证信息"));
    m_pSendVerify = new QPushButton(QStringLiteral("发送"), this);
    m_pSendVerify->setObjectName(QStringLiteral("sendVerify"));
    m_pAccept = new QPushButton(QStringLiteral("接受"), this);
    m_pAccept->setObjectName(QStringLiteral("accept"));
    m_pRefuse = new QPushButton(QStringLiteral("拒绝"), this);
    m_pRefuse->setObjectName(QStringLiteral("refuse"));
    m_pIgnore = new QPushButton(QStringLiteral("忽略"), this);
    m_pIgnore->setObjectName(QStringLiteral("ignore"));
    m_pChat = new QPushButton(QStringLiteral("发起会话"), this);
    m_pChat->setObjectName(QStringLiteral("chat"));
    m_pProfile = new QPushButton(QStringLiteral("查看资料"), this);
    m_pProfile->setObjectName(QStringLiteral("profile"));
    m_pClose = new QPushButton(QStringLiteral("关闭"), this);
    m_pClose->setObjectName(QStringLiteral("close"));

    auto* person = new QHBoxLayout;
    person->addWidget(m_pHead);
    auto* lines = new QVBoxLayout;
    lines->addWidget(m_pName);
    lines->addWidget(m_pText);
    person->addLayout(lines, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pProfile);
    buttons->addStretch(1);
    for (QPushButton* b : {m_pAccept, m_pRefuse, m_pIgnore, m_pChat, m_pClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(mWorkWidget);
    layout->addLayout(person);
    auto* verify = new QHBoxLayout;
    verify->addWidget(m_pVerifyText, 1);
    verify->addWidget(m_pSendVerify);
    layout->addLayout(verify);
    layout->addWidget(m_pStatus);
    layout->addLayout(buttons);
    resize(380, 230);
    connect(m_pSendVerify, &QPushButton::clicked, this, &AddFriendDlg::onSendVerify);

    connect(m_pAccept, &QPushButton::clicked, this, &AddFriendDlg::onAccept);
    connect(m_pRefuse, &QPushButton::clicked, this, &AddFriendDlg::onRefuse);
    connect(m_pIgnore, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pChat, &QPushButton::clicked, this, [this] {
        emit openChatDlg(m_strUserID);
        close();
    });
    connect(m_pProfile, &QPushButton::clicked, this,
            [this] { emit sig_openFriendProInfo(m_strUserID, m_strHeadPath); });
    CFriendMgr* friends = CFriendMgr::GetInstance();
    connect(friends, &CFriendMgr::signalConfirmRsp, this, &AddFriendDlg::onConfirmRsp);
    // A refusal comes back as a failed answer; an accepted request ends with the new friend.
    connect(friends, &CFriendMgr::signalNewFriendAdded, this, [this](const CFriendSummary& summary) {
        if (summary.m_strUserID == m_strUserID)
            onConfirmRsp(m_strUserID, true, QString());
    });
    showButtons(false, false);
}

AddFriendDlg::~AddFriendDlg()
{
    if (m_bVerifying)
        CFriendMgr::GetInstance()->SendConfirmDlgClosed(m_strUserID);
}

void AddFriendDlg::showPerson(const QString& userID, const QString& name, const QString& headPath)
{
    m_strUserID = userID;
    m_strHeadPath = headPath;
    m_pName->setText(
        name.isEmpty() || name == userID ? userID : name + QStringLiteral(" (") + userID + QLatin1Char(')'));
    ShowHeadPicture(m_pHead, headPath, 60);
}

void AddFriendDlg::showButtons(bool request, bool friendNow)
{
    m_pAccept->setVisible(request);
    m_pRefuse->setVisible(request);
    m_pIgnore->setVisible(request);
    m_pChat->setVisible(friendNow);
    m_pClose->setVisible(!request);
    m_pVerifyText->hide();
    m_pSendVerify->hide();
    m_bVerifying = false;
}

void AddFriendDlg::setData(const AddingFriendInfo& info, E_ADD_RESPONES_TYPE type)
{
    showPerson(info.A, info.DN, CFriendMgr::GetInstance()->GetFriendSummaryInfo(info.A).GetFacePath());
    m_pText->setText(ResponseText(type));
    m_pStatus->clear();
    const bool friendNow = type == ADD_RESPONES_ALREADY_FRIEND || type == ADD_RESPONES_BECAME_FRIEND;
    showButtons(false, friendNow);
    m_bVerifying = type == ADD_RESPONES_NEED_VERIFY;
    if (m_bVerifying) {
        m_pVerifyText->setText(FindFriendDlg::verifyTextFor(info.A));
        m_pVerifyText->show();
        m_pSendVerify->show();
        m_pSendVerify->setEnabled(true);
    }
}

void AddFriendDlg::onSendVerify()
{
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (CUser::GetInstance()->IsOffline()) {
        m_pStatus->setText(OfflineRefusalText());
        return;
    }
    friends->SendAddFriendRequest(m_strUserID, m_pVerifyText->text());
    m_pSendVerify->setEnabled(false);
    m_pStatus->setText(QStringLiteral("验证信息已发送，请等待对方验证。"));
}

void AddFriendDlg::setData(const AddConfirmResult& result)
{
    showPerson(result.m_strUserID, result.m_strNickName, result.m_strFacePath);
    static const char* const texts[] = {"", "对方已同意您的好友请求，你们已经是好友了。",
                                        "对方拒绝了您的好友请求。", "你们已经是好友了。"};
    const int type = result.m_iType >= 1 && result.m_iType <= 3 ? result.m_iType : 2;
    m_pText->setText(QString::fromUtf8(texts[type]));
    m_pStatus->clear();
    showButtons(false, type != 2);
}

void AddFriendDlg::setData(const PSAddFriendRequest& request)
{
    showPerson(request.m_strFrom, request.m_strNick, request.m_strLogo);
    QString text = QStringLiteral("请求添加您为好友");
    if (!request.m_strReason.isEmpty())
        text += QStringLiteral("\n附加信息：") + request.m_strReason;
    m_pText->setText(text);
    m_pStatus->clear();
    showButtons(true, false);
}

void AddFriendDlg::answer(bool agree)
{
    if (CFriendMgr::GetInstance()->ReqToAddFriendConfirm(m_strUserID, agree) != 0) {
        m_pStatus->setText(CFriendMgr::GetInstance()->isFriend(m_strUserID)
                               ? QStringLiteral("对方已经是您的好友。")
                               : OfflineRefusalText());
        return;
    }
    m_pStatus->setText(agree ? QStringLiteral("正在添加...") : QStringLiteral("已拒绝。"));
    m_pAccept->setEnabled(false);
    m_pRefuse->setEnabled(false);
    if (!agree)
        close();
}

void AddFriendDlg::onAccept()
{
    answer(true);
}

void AddFriendDlg::onRefuse()
{
    answer(false);
}

void AddFriendDlg::onConfirmRsp(const QString& userID, bool ok, const QString& text)
{
    if (userID != m_strUserID || !m_pAccept->isVisible())
        return;
    if (!ok) {
        m_pStatus->setText(text.isEmpty() ? QStringLiteral("操作失败，请稍后再试。") : text);
        m_pAccept->setEnabled(true);
        m_pRefuse->setEnabled(true);
        return;
    }
    m_pText->setText(QStringLiteral("你们已经是好友了。"));
    m_pStatus->clear();
    showButtons(false, true);
}

}  // namespace KOVXU
