#include "client/logic/Message/MessageManagerServices.h"

#include "client/db/DBContactInfo.h"

namespace {

MessageManagerServices g_default;
MessageManagerServices* g_current = nullptr;

}  // namespace

MessageManagerServices::~MessageManagerServices() = default;

int MessageManagerServices::MyStatus() const
{
    return 8;
}

QString MessageManagerServices::MyHomeLocation() const
{
    return QString();
}

bool MessageManagerServices::IsMyNumRNSection() const
{
    return false;
}

bool MessageManagerServices::IsFriend(const QString& userId) const
{
    return DBContactInfo::DB_SNS_IsMyFriend(userId);
}

int MessageManagerServices::FriendHomeLocation(const QString&) const
{
    return 0;
}

bool MessageManagerServices::FriendBoundToNumber(const QString& number, QString& userId) const
{
    return DBContactInfo::DB_SNS_IsMyFriendBindNumber(number, userId);
}

bool MessageManagerServices::IsGroupExist(const QString&) const
{
    return false;
}

int MessageManagerServices::GroupMsgPolicy(const QString&) const
{
    return 0;
}

int MessageManagerServices::UploadMessageFile(const QString&, int, CMessage*, const QString&, int)
{
    return -1;
}

int MessageManagerServices::DownloadFile(qint32, const QString&, const QString&, const TransferContext&,
                                         const QString&, qint32)
{
    return -1;
}

void MessageManagerServices::RequestFriendInfo(const QString&) {}

MessageManagerServices& MessageManagerServices::Get()
{
    return g_current ? *g_current : g_default;
}

void MessageManagerServices::Set(MessageManagerServices* services)
{
    g_current = services;
}
