#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"

#include "client/core/MissingServices.h"

#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/api/MediaManager.h"
#include "client/db/DBContactInfo.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/MessageManager.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

SendDialogServices* installedSendServices = nullptr;

SendDialogServices::MemberPicker& Picker()
{
    static SendDialogServices::MemberPicker picker;
    return picker;
}

SendDialogServices::VideoRecorder& Recorder()
{
    static SendDialogServices::VideoRecorder recorder;
    return recorder;
}

QString TitleText()
{
    return QCoreApplication::translate("FSendDlg", "提示");
}

}  // namespace

SendDialogServices::~SendDialogServices() = default;

bool SendDialogServices::IsOffline() const
{
    return CUser::GetInstance()->IsOffline();
}

QString SendDialogServices::UserId() const
{
    return CUser::GetInstance()->GetUserID();
}

QString SendDialogServices::ShowName() const
{
    return CUser::GetInstance()->GetShowName();
}

QString SendDialogServices::PrimaryMobile() const
{
    return CUser::GetInstance()->GetPrimaryMobile();
}

QString SendDialogServices::HomeLocation() const
{
    return CUser::GetInstance()->GetHomeLocation();
}

bool SendDialogServices::IsMyNumRNSection() const
{
    return CUser::GetInstance()->IsMyNumRNSection();
}

void SendDialogServices::RegisterNetListener(NetObserver* listener)
{
    CUser::GetInstance()->RegisterNetStatusListener(listener);
}

void SendDialogServices::UnregisterNetListener(NetObserver* listener)
{
    CUser::GetInstance()->UnRegisterNetStatusListener(listener);
}

bool SendDialogServices::IsFreeSM(const QString& idOrNumber)
{
    return CMessageMgr::GetInstance()->IsFreeSM(idOrNumber);
}

QString SendDialogServices::FriendBoundToNumber(const QString& number)
{
    QString id;
    DBContactInfo::DB_SNS_IsMyFriendBindNumber(number, id);
    return id;
}

QMap<QString, FriendSectionInfo> SendDialogServices::FriendSections()
{
    return CFriendMgr::GetInstance()->GetPureFriendSectionList();
}

int SendDialogServices::SendOneToMoreMessage(const QString& msgId, const QStringList& receivers,
                                             const QString& text, const CMultiMediaInfo& media)
{
    return CMessageMgr::GetInstance()->SendOneToMoreMessage(msgId, receivers, text, media);
}

int SendDialogServices::SendOneToMoreSMMessage(const QString& msgId, const QStringList& receivers,
                                               const QString& text)
{
    return CMessageMgr::GetInstance()->SendOneToMoreSMMessage(msgId, receivers, text, QString());
}

bool SendDialogServices::HasAudioInputDevice()
{
    return MediaManager::GetInstance()->HasAudioInputDevice();
}

bool SendDialogServices::HasVideoDevice()
{
    return MediaManager::GetInstance()->HasVideoDevice();
}

bool SendDialogServices::IsRecordingOrPreviewing()
{
    const MediaManager* media = MediaManager::GetInstance();
    return media->IsRecording() || media->IsPreviewing();
}

bool SendDialogServices::PickMembers(QWidget* parent, bool smsMode, int selected,
                                     QList<CFriendSummary>* picked)
{
    return Picker() ? Picker()(parent, smsMode, selected, picked) : false;
}

QString SendDialogServices::RecordVideo(QWidget* parent)
{
    return Recorder() ? Recorder()(parent) : QString();
}

void SendDialogServices::SetMemberPicker(MemberPicker picker)
{
    Picker() = std::move(picker);
}

void SendDialogServices::SetVideoRecorder(VideoRecorder recorder)
{
    Recorder() = std::move(recorder);
}

void SendDialogServices::ShowTip(QWidget* parent, const QString& text)
{
    TipDlg::showTip(parent, TitleText(), QString(), text, 2, false);
}

void SendDialogServices::ShowMessage(QWidget* parent, const QString& text)
{
    XMessageBox::showMessage(parent, TitleText(), text, 2);
}

bool SendDialogServices::AskWarning(QWidget* parent, const QString& text)
{
    return XMessageBox::showWarningQuestion(parent, TitleText(), text, false) == 1;
}

void SendDialogServices::ShowToolTip(const QPoint& globalPos, const QString& text, QWidget* widget)
{
    QToolTip::showText(globalPos, text, widget);
}

int SendDialogServices::Exec(QDialog* dialog)
{
    return dialog->exec();
}

SendDialogServices& SendDialogServices::Get()
{
    return InstalledServices(installedSendServices, "KOVXU::SendDialogServices");
}

void SendDialogServices::Install(SendDialogServices* services)
{
    installedSendServices = services;
}

}  // namespace KOVXU
