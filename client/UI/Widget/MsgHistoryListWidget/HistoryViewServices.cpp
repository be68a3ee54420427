/*
 * Answers the panels' questions by forwarding each one to the program's singletons, the message
 * box or the desktop, and keeps no state of its own. Callers reach the object through Get, which
 * hands out what Install last stored; since the methods are virtual, a derived object can answer
 * differently.
 */
#include "client/UI/Widget/MsgHistoryListWidget/HistoryViewServices.h"

#include "client/core/MissingServices.h"

#include "client/UI/Base/XMessageBox.h"
#include "client/api/MediaManager.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/GroupMemberNames.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QDesktopServices>

namespace KOVXU {

namespace {

// One pointer for the whole process, not owned: the object has to outlive its use or be removed
// with Install(nullptr) first.
HistoryViewServices* installedHistoryServices = nullptr;

}  // namespace

HistoryViewServices::~HistoryViewServices() = default;

QString HistoryViewServices::OwnUserId() const
{
    return CUser::GetInstance()->GetUserID();
}

QString HistoryViewServices::OwnShowName() const
{
    return CUser::GetInstance()->GetShowName();
}

QString HistoryViewServices::FriendShowName(const QString& userId) const
{
    return CFriendMgr::GetInstance()->GetFriendSummaryInfo(userId).GetShowName();
}

QString HistoryViewServices::GroupMemberName(const QString& groupId, const QString& userId) const
{
    return GroupMemberNames::DisplayName(groupId, userId);
}

bool HistoryViewServices::PlayingAudioFile(QString& file) const
{
    return MediaManager::GetInstance()->GetPlayingAudioFile(file);
}

bool HistoryViewServices::IsPlaying(const QString& file) const
{
    const MediaManager* media = MediaManager::GetInstance();
    return media->IsPlayingAudioFile(file) || media->IsPlayingVideoFile(file);
}

void HistoryViewServices::StopPlaying()
{
    MediaManager::GetInstance()->PlayMediaStop();
}

bool HistoryViewServices::Confirm(QWidget* parent, const QString& text)
{
    // Just the answer 1 counts as consent; whatever else the box returns is a no, so nothing is
    // deleted on it.
    return XMessageBox::showWarningQuestion(
               parent, QCoreApplication::translate("MsgHistoryListWidget", "提示"), text, false) == 1;
}

void HistoryViewServices::OpenUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

HistoryViewServices& HistoryViewServices::Get()
{
    return InstalledServices(installedHistoryServices, "KOVXU::HistoryViewServices");
}

void HistoryViewServices::Install(HistoryViewServices* services)
{
    // The object installed before is neither deleted nor told.
    installedHistoryServices = services;
}

}  // namespace KOVXU
