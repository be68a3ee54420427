#include "client/UI/MainWindow/PanelWindows.h"

#include "client/UI/Dialog/FSendDlg/FSendDlg.h"
#include "client/UI/Friend/InviteRegisterDlg.h"
#include "client/UI/Friend/MyProfileDlg.h"
#include "client/UI/Settings/KovNetWorkSetDlg.h"
#include "client/UI/Settings/SystemSettingsDlg.h"

namespace KOVXU {

namespace {

PanelWindows* g_panelWindows = nullptr;

}  // namespace

PanelWindows::~PanelWindows() = default;

PanelWindows* PanelWindows::instance()
{
    static DefaultPanelWindows* fallback = new DefaultPanelWindows;  // lives as long as the program
    return g_panelWindows ? g_panelWindows : fallback;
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
