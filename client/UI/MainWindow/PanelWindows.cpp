#include "client/UI/MainWindow/PanelWindows.h"

#include "client/core/MissingServices.h"

#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/UI/Dialog/FSendDlg/FSendDlg.h"
#include "client/UI/Feed/SendBrodcast.h"
#include "client/UI/Feed/XBroadcastWidget.h"
#include "client/UI/Friend/InviteRegisterDlg.h"
#include "client/UI/Friend/MyProfileDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Settings/KovNetWorkSetDlg.h"
#include "client/UI/Settings/SystemSettingsDlg.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "client/services/Microblog/MicroblogServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace KOVXU {

namespace {

PanelWindows* g_panelWindows = nullptr;
QPointer<SendBrodcast> g_broadcastWindow;

// At program exit, while the application object still works.
void DeleteBroadcastWindow()
{
    delete g_broadcastWindow.data();
}

}  // namespace

PanelWindows::~PanelWindows() = default;

PanelWindows* PanelWindows::instance()
{
    return &InstalledServices(g_panelWindows, "KOVXU::PanelWindows");
}

void PanelWindows::setInstance(PanelWindows* windows)
{
    g_panelWindows = windows;
}

QWidget* DefaultPanelWindows::CreateShortMessageDlg()
{
    auto* dialog = new FSendDlg(nullptr);  // deletes itself when it closes
    dialog->setSMSMode();
    dialog->updateRNSectionFlag();
    return dialog;
}

QWidget* PanelWindows::CreateSendToManyDlg(const QList<CFriendSummary>&)
{
    return nullptr;
}

QWidget* DefaultPanelWindows::CreateSendToManyDlg(const QList<CFriendSummary>& receivers)
{
    // Not in short-message mode: the instant-message mode, with the input panel's picture,
    // voice and video buttons.
    auto* dialog = new FSendDlg(nullptr);  // deletes itself when it closes
    dialog->setReceivers(receivers);
    return dialog;
}

QWidget* DefaultPanelWindows::CreateSharePicker(const CMessage& message, const CMultiMediaInfo& media)
{
    // The picker sends the message's text and media itself to the friends chosen in it, and
    // deletes itself when it closes.
    auto* picker = new ChoiceGroupMembers(nullptr);
    picker->setTitle(QStringLiteral("选择分享对象"));
    picker->setShareContent(message.m_strBody, media);
    return picker;
}

QDialog* DefaultPanelWindows::CreateNetWorkSetDlg()
{
    return new KovNetWorkSetDlg(nullptr);  // deletes itself when it closes
}

QWidget* DefaultPanelWindows::SystemSettingsDialog(bool refill)
{
    SystemSettingsDlg* dialog = SystemSettingsDlg::GetInstance();
    if (refill && dialog->isHidden()) {
        dialog->initData();
        dialog->showGeneralPage();
    }
    return dialog;
}

QWidget* DefaultPanelWindows::CreateInviteRegisterDlg()
{
    return new InviteRegisterDlg(nullptr);  // deletes itself when it closes
}

QWidget* DefaultPanelWindows::BroadcastWindow()
{
    QPointer<SendBrodcast>& window = g_broadcastWindow;
    if (!window) {
        window = new SendBrodcast(nullptr);
        // Closing only hides it; it lives until the program ends.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        qAddPostRoutine(DeleteBroadcastWindow);
        // A feed's publisher name opens the friend's profile in the friends tab.
        if (FriendsListWidget* friends = FriendsListWidget::s_instance) {
            window->setMainWindow(friends->window());
            QObject::connect(window->broadcastList(), &XBroadcastWidget::sig_openFriendProInfo, friends,
                             &FriendsListWidget::onLookFeiendsDetails);
        }
    }
    if (!window->isVisible()) {
        if (eLum::MicroblogPlatList* list = eLum::MicroblogServer::GetInstance().GetPlatList()) {
            eLum::ThirdMicroblogInfo* platform = list->FindPlat(QStringLiteral("SINA_WEIBO"));
            window->setMicroblogBound(platform && platform->IsBind());
        }
        window->refreshBroadcastList();
    }
    return window;
}

QWidget* DefaultPanelWindows::ProfileDialog()
{
    MyProfileDlg* dialog = MyProfileDlg::GetInstance();
    if (dialog->isHidden()) {
        dialog->initMyInfo();
        dialog->showBaseInfoPage();
    }
    return dialog;
}

void DefaultPanelWindows::SetProfileHeadPicture(QWidget* profile, const QString& path)
{
    if (auto* dialog = qobject_cast<MyProfileDlg*>(profile))
        dialog->setHeadPicture(path);
}

}  // namespace KOVXU
