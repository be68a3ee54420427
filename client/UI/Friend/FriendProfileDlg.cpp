#include "client/UI/Friend/FriendProfileDlg.h"

#include "client/UI/Friend/FriendDlgText.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

FriendProfileDlg::FriendProfileDlg(QWidget* parent) : BDialog(parent)
{
    setStandaloneWindow(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FriendProfileDlg"));
    m_pHead = new QLabel(this);
    m_pName = PlainLabel(QString(), this);
    m_pName->setObjectName(QStringLiteral("name"));
    m_pAccount = PlainLabel(QString(), this);
    m_pAccount->setObjectName(QStringLiteral("account"));
    m_pSignature = PlainLabel(QString(), this);
    m_pSignature->setObjectName(QStringLiteral("signature"));
    m_pNote = PlainLabel(QString(), this);
    m_pNote->setObjectName(QStringLiteral("note"));
    m_pDetails = PlainLabel(QString(), this);
    m_pDetails->setObjectName(QStringLiteral("details"));
    m_pStatus = PlainLabel(QString(), this);
    m_pStatus->setObjectName(QStringLiteral("status"));

    m_pMemoBox = new QWidget(this);
    m_pMemoBox->setObjectName(QStringLiteral("memoBox"));
    m_pMemoName = new QLineEdit(m_pMemoBox);
    m_pMemoName->setObjectName(QStringLiteral("memoName"));
    m_pMemoPhones = new QLineEdit(m_pMemoBox);
    m_pMemoPhones->setObjectName(QStringLiteral("memoPhones"));
    m_pMemoEmails = new QLineEdit(m_pMemoBox);
    m_pMemoEmails->setObjectName(QStringLiteral("memoEmails"));
    m_pSaveMemo = new QPushButton(QStringLiteral("保存备注"), m_pMemoBox);
    m_pSaveMemo->setObjectName(QStringLiteral("saveMemo"));
    auto* memo = new QFormLayout(m_pMemoBox);
    memo->addRow(QStringLiteral("备注名称："), m_pMemoName);
    memo->addRow(QStringLiteral("电话："), m_pMemoPhones);
    memo->addRow(QStringLiteral("邮箱："), m_pMemoEmails);
    memo->addRow(QString(), m_pSaveMemo);

    m_pVerifyText = new QLineEdit(this);
    m_pVerifyText->setObjectName(QStringLiteral("verifyText"));
    m_pVerifyText->setMaxLength(100);
    m_pVerifyText->setPlaceholderText(QStringLiteral("验证信息"));
    m_pAddFriend = new QPushButton(QStringLiteral("加为好友"), this);
    m_pAddFriend->setObjectName(QStringLiteral("addFriend"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);

    auto* person = new QHBoxLayout;
    person->addWidget(m_pHead);
    auto* lines = new QVBoxLayout;
    for (QLabel* l : {m_pName, m_pAccount, m_pSignature, m_pNote})
        lines->addWidget(l);
    person->addLayout(lines, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pVerifyText, 1);
    buttons->addWidget(m_pAddFriend);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(mWorkWidget);
    layout->addLayout(person);
    layout->addWidget(m_pDetails);
    layout->addWidget(m_pMemoBox);
    layout->addWidget(m_pStatus);
    layout->addLayout(buttons);
    resize(400, 410);

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pSaveMemo, &QPushButton::clicked, this, &FriendProfileDlg::onSaveMemo);
    connect(m_pAddFriend, &QPushButton::clicked, this, &FriendProfileDlg::onAddFriend);
    CFriendMgr* friends = CFriendMgr::GetInstance();
    connect(friends, &CFriendMgr::signalGetUserInfoByUserIDResult, this, &FriendProfileDlg::onUserInfo);
    connect(friends, &CFriendMgr::signalGetFriendDetailInfoResult, this, &FriendProfileDlg::onFriendDetail);
    connect(friends, &CFriendMgr::signalEditFriendRst, this,
            [this](const QString& userID, bool ok, const CFriendMemoInfo&, const QString& text) {
                if (userID == m_strUserID)
                    m_pStatus->setText(ok ? QStringLiteral("备注已保存")
                                          : QStringLiteral("备注保存失败：") + text);
            });
    connect(friends, &CFriendMgr::signalAddFriendRsp, this,
            [this](const QString& userID, bool ok, const QString& text) {
                if (userID == m_strUserID)
                    m_pStatus->setText(ok ? QStringLiteral("好友请求已发送")
                                          : QStringLiteral("添加失败：") + text);
            });
    setProfileType(0);
}

void FriendProfileDlg::setProfileType(int type)
{
    m_iType = type == 1 ? 1 : 0;
    m_pMemoBox->setVisible(m_iType == 0);
    m_pAddFriend->setVisible(m_iType == 1);
    m_pVerifyText->setVisible(m_iType == 1);
}

void FriendProfileDlg::setUserID(const QString& userID)
{
    m_strUserID = userID;
    setProfileType(CFriendMgr::GetInstance()->isFriend(userID) ? 0 : 1);
}

void FriendProfileDlg::showName(const QString& name)
{
    const QString shown = name.isEmpty() ? m_strUserID : name;
    m_pName->setText(shown);
    setTitle(shown + QStringLiteral("的资料"));
}

void FriendProfileDlg::setProfileInfo(const QString& text, const QString& userID)
{
    setUserID(userID);
    CFriendMgr* friends = CFriendMgr::GetInstance();
    CFriendBaseInfo base;
    if (friends->GetFriendBaseInfo(userID, base)) {
        showName(base.m_strNickName);
        m_pSignature->setText(base.m_strSignature);
        m_pMemoName->setText(base.m_strMemoName);
        m_pMemoPhones->setText(base.m_strMemoPhone);
        m_pMemoEmails->setText(base.m_strMemoEmail);
        if (m_strHeadPath.isEmpty())
            m_strHeadPath = base.m_strFacePath;
    } else {
        showName(QString());
    }
    m_pAccount->setText(QStringLiteral("帐号：") + userID);
    m_pNote->setText(text);
    ShowHeadPicture(m_pHead, m_strHeadPath, 80);
}

void FriendProfileDlg::request(const QString& userID)
{
    RequestContext context;
    context.type = kFriendContextRefresh;
    if (CFriendMgr::GetInstance()->ReqToGetUserInfoByUserID({userID}, context) != 0)
        m_pStatus->setText(OfflineRefusalText());
    else
        m_pStatus->setText(QStringLiteral("正在获取资料..."));
}

void FriendProfileDlg::loadFriendInfo(const QString& userID)
{
    setProfileInfo(m_pNote->text(), userID);
    request(userID);
}

void FriendProfileDlg::loadUserInfo(const QString& userID, const QString& headPath)
{
    m_strHeadPath = headPath;
    setProfileInfo(m_pNote->text(), userID);
    request(userID);
}

void FriendProfileDlg::onUserInfo(const QString& userID, bool ok, const Msg_CAB2APP_GetFriendDetails& profile)
{
    if (userID != m_strUserID)
        return;
    if (!ok) {
        m_pStatus->setText(QStringLiteral("获取资料失败"));
        return;
    }
    m_pStatus->clear();
    showName(profile.DisplayName.isEmpty() ? profile.Name : profile.DisplayName);
    m_pSignature->setText(profile.Notes);
    QStringList lines;
    if (!profile.Name.isEmpty())
        lines << QStringLiteral("姓名：") + profile.Name;
    if (profile.Age != 0)
        lines << QStringLiteral("年龄：%1").arg(profile.Age);
    const QString place =
        QStringList({profile.Country, profile.Province, profile.City}).join(QLatin1Char(' ')).trimmed();
    if (!place.isEmpty())
        lines << QStringLiteral("所在地：") + place;
    if (!profile.Hobby.isEmpty())
        lines << QStringLiteral("爱好：") + profile.Hobby;
    m_pDetails->setText(lines.join(QLatin1Char('\n')));
}

void FriendProfileDlg::onFriendDetail(const QString&, const QString& userID)
{
    if (userID != m_strUserID)
        return;
    m_pStatus->clear();
    setProfileInfo(m_pNote->text(), userID);
}

void FriendProfileDlg::onSaveMemo()
{
    CFriendMemoInfo memo;
    memo.m_strMemoName = m_pMemoName->text().trimmed();
    memo.m_strPhoneNums = m_pMemoPhones->text().trimmed();
    memo.m_strEmails = m_pMemoEmails->text().trimmed();
    if (CFriendMgr::GetInstance()->ReqToEditFriendMemoInfo(m_strUserID, memo) != 0)
        m_pStatus->setText(OfflineRefusalText());
    else
        m_pStatus->setText(QStringLiteral("正在保存备注..."));
}

void FriendProfileDlg::onAddFriend()
{
    if (m_strUserID.isEmpty() || m_strUserID == CUser::GetInstance()->GetUserID())
        return;
    if (CFriendMgr::GetInstance()->ReqToAddFriend(m_strUserID, m_pVerifyText->text()) != 0)
        m_pStatus->setText(OfflineRefusalText());
    else
        m_pStatus->setText(QStringLiteral("已发送好友请求"));
}

}  // namespace KOVXU
