#include "client/UI/Friend/MyProfileDlg.h"

#include "client/UI/Dialog/UserHeadPicDlg.h"
#include "client/UI/Friend/FriendDlgText.h"
#include "client/logic/Login/CUser.h"
#include "client/services/CAB/CABRecords.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <vector>

namespace KOVXU {

namespace {
MyProfileDlg* g_myProfileDlg = nullptr;

std::vector<std::function<void(MyProfileDlg*)>>& ProfileDialogConnectors()
{
    static std::vector<std::function<void(MyProfileDlg*)>> connectors;
    return connectors;
}
}  // namespace

MyProfileDlg* MyProfileDlg::GetInstance()
{
    if (!g_myProfileDlg) {
        g_myProfileDlg = new MyProfileDlg(nullptr);
        for (const auto& connect : ProfileDialogConnectors())
            connect(g_myProfileDlg);
    }
    return g_myProfileDlg;
}

void MyProfileDlg::ConnectEveryInstance(const std::function<void(MyProfileDlg*)>& connect)
{
    ProfileDialogConnectors().push_back(connect);
    if (g_myProfileDlg)
        connect(g_myProfileDlg);
}

MyProfileDlg::MyProfileDlg(QWidget* parent) : BDialog(parent)
{
    setStandaloneWindow(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MyProfileDlg"));
    setTitle(QStringLiteral("我的资料"));
    m_pPages = new QTabWidget(this);
    auto* base = new QWidget(m_pPages);
    m_pHead = new QLabel(base);
    m_pAccount = PlainLabel(QString(), base);
    m_pAccount->setObjectName(QStringLiteral("account"));
    m_pNickName = new QLineEdit(base);
    m_pNickName->setObjectName(QStringLiteral("nickName"));
    m_pNickName->setMaxLength(32);
    m_pSignature = new QLineEdit(base);
    m_pSignature->setObjectName(QStringLiteral("signature"));
    m_pSignature->setMaxLength(100);
    auto* baseForm = new QFormLayout;
    baseForm->addRow(QStringLiteral("帐号："), m_pAccount);
    baseForm->addRow(QStringLiteral("昵称："), m_pNickName);
    baseForm->addRow(QStringLiteral("个性签名："), m_pSignature);
    m_pChangeHead = new QPushButton(QStringLiteral("更换头像"), base);
    m_pChangeHead->setObjectName(QStringLiteral("changeHead"));
    auto* headColumn = new QVBoxLayout;
    headColumn->addWidget(m_pHead);
    headColumn->addWidget(m_pChangeHead);
    headColumn->addStretch(1);
    auto* baseLayout = new QHBoxLayout(base);
    baseLayout->addLayout(headColumn);
    baseLayout->addLayout(baseForm, 1);
    m_pPages->addTab(base, QStringLiteral("基本资料"));

    auto* more = new QWidget(m_pPages);
    m_pFirstName = new QLineEdit(more);
    m_pFirstName->setObjectName(QStringLiteral("firstName"));
    m_pCity = new QLineEdit(more);
    m_pCity->setObjectName(QStringLiteral("city"));
    m_pHobby = new QLineEdit(more);
    m_pHobby->setObjectName(QStringLiteral("hobby"));
    auto* moreForm = new QFormLayout(more);
    moreForm->addRow(QStringLiteral("姓名："), m_pFirstName);
    moreForm->addRow(QStringLiteral("城市："), m_pCity);
    moreForm->addRow(QStringLiteral("爱好："), m_pHobby);
    m_pPages->addTab(more, QStringLiteral("详细资料"));

    m_pStatus = PlainLabel(QString(), this);
    m_pStatus->setObjectName(QStringLiteral("status"));
    auto* settings = new QPushButton(QStringLiteral("系统设置"), this);
    settings->setObjectName(QStringLiteral("sysSettings"));
    m_pSave = new QPushButton(QStringLiteral("保存"), this);
    m_pSave->setObjectName(QStringLiteral("save"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(settings);
    buttons->addStretch(1);
    buttons->addWidget(m_pSave);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(mWorkWidget);
    layout->addWidget(m_pPages, 1);
    layout->addWidget(m_pStatus);
    layout->addLayout(buttons);
    resize(420, 330);

    connect(settings, &QPushButton::clicked, this, &MyProfileDlg::signalToSysSettings);
    connect(m_pSave, &QPushButton::clicked, this, &MyProfileDlg::onSave);
    connect(m_pChangeHead, &QPushButton::clicked, this, &MyProfileDlg::onChangeHead);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    CUser* user = CUser::GetInstance();
    connect(user, &CUser::SigUpdateMyInfoResult, this, &MyProfileDlg::onUpdateResult);
    connect(user, &CUser::SigGetMyDetailInfoResult, this, &MyProfileDlg::SlotGetMyDetailInfoResult);
    // The own picture may arrive (or change) after the dialog was first given it.
    connect(user, &CUser::SigGetMyAvatarResult, this, [this](bool ok, const QString&) {
        if (ok) {
            setHeadPicture(CUser::GetInstance()->GetFacePath());
        } else if (!m_strChosenHead.isEmpty()) {
            // The chosen picture's upload failed.
            m_strChosenHead.clear();
            m_pStatus->setText(QStringLiteral("更换头像失败，请稍后再试"));
        }
    });
    setHeadPicture(QString());
}

MyProfileDlg::~MyProfileDlg()
{
    if (g_myProfileDlg == this)
        g_myProfileDlg = nullptr;
}

void MyProfileDlg::initMyInfo()
{
    CUser* user = CUser::GetInstance();
    m_pAccount->setText(user->GetUserID());
    m_pNickName->setText(user->GetDisplayName());
    m_pSignature->setText(user->GetSignature());
    m_pFirstName->setText(user->GetFirstName());
    m_pCity->setText(user->GetCity());
    m_pHobby->setText(user->GetHobby());
}

void MyProfileDlg::showBaseInfoPage()
{
    m_pPages->setCurrentIndex(0);
}

void MyProfileDlg::setHeadPicture(const QString& path)
{
    ShowHeadPicture(m_pHead, path, 100);
}

void MyProfileDlg::SlotGetMyDetailInfoResult(bool ok, QString)
{
    // An answer while the user edits would overwrite the edits: it refreshes only an idle form.
    if (ok && !m_bSaving && !m_pNickName->isModified() && !m_pSignature->isModified())
        initMyInfo();
}

void MyProfileDlg::onSave()
{
    CUser* user = CUser::GetInstance();
    if (user->IsOffline()) {
        m_pStatus->setText(OfflineRefusalText());
        return;
    }
    const QString nick = m_pNickName->text().trimmed();
    if (nick.isEmpty()) {
        m_pStatus->setText(QStringLiteral("昵称不能为空"));
        return;
    }
    CABProfile profile;
    profile.DisplayName = nick;
    profile.Notes = m_pSignature->text();
    profile.FirstName = m_pFirstName->text().trimmed();
    profile.City = m_pCity->text().trimmed();
    profile.Hobby = m_pHobby->text().trimmed();
    if (user->RequestUpdateSelfInfo(profile, -1, -1, -1) < 0) {
        m_pStatus->setText(QStringLiteral("保存失败，请稍后再试"));
        return;
    }
    m_strSentNick = profile.DisplayName;
    m_strSentSignature = profile.Notes;
    m_bSaving = true;
    m_pSave->setEnabled(false);
    m_pStatus->setText(QStringLiteral("正在保存..."));
}

void MyProfileDlg::onChangeHead()
{
    // One chooser: opening it again shows the one made before.
    if (!m_pHeadChooser) {
        m_pHeadChooser = new UserHeadPicDlg(this, false);
        m_pHeadChooser->setObjectName(QStringLiteral("headChooser"));
        connect(m_pHeadChooser, &UserHeadPicDlg::signalCurrentSelectedHeadPic, this,
                &MyProfileDlg::onHeadChosen);
    }
    m_pHeadChooser->setCurrentHeadPic(CUser::GetInstance()->GetFacePath(), true);
    m_pHeadChooser->show();
    m_pHeadChooser->raise();
}

void MyProfileDlg::onHeadChosen(const QString& path, const QString&)
{
    CUser* user = CUser::GetInstance();
    if (user->IsOffline()) {
        m_pStatus->setText(OfflineRefusalText());
        return;
    }
    if (!user->SetPersonalAvatar(path, QString())) {
        m_pStatus->setText(QStringLiteral("更换头像失败，请稍后再试"));
        return;
    }
    m_strChosenHead = path;
    m_pStatus->setText(QStringLiteral("正在更换头像..."));
}

void MyProfileDlg::onUpdateResult(bool ok, const QString& text)
{
    if (!m_strChosenHead.isEmpty() && !m_bSaving) {
        // The profile update that names the new picture.
        const QString chosen = m_strChosenHead;
        m_strChosenHead.clear();
        if (!ok) {
            m_pStatus->setText(QStringLiteral("更换头像失败：") + text);
            return;
        }
        setHeadPicture(chosen);
        m_pStatus->setText(QStringLiteral("头像已更换"));
        return;
    }
    if (!m_bSaving)
        return;
    m_bSaving = false;
    m_pSave->setEnabled(true);
    if (!ok) {
        m_pStatus->setText(QStringLiteral("保存失败：") + text);
        return;
    }
    m_pNickName->setModified(false);
    m_pSignature->setModified(false);
    m_pStatus->setText(QStringLiteral("保存成功"));
    emit signalSucceedChangeSignature(m_strSentNick, m_strSentSignature);
}

}  // namespace KOVXU
