// The message manager's services of a session that is not logged in: offline, no home location,
// no groups known, no transfer service (every upload and download refused), no profile requests;
// friends are the contact tables'. Suites derive their doubles from it and answer what they check.
#pragma once

#include "client/logic/Message/MessageManagerServices.h"

class OfflineMessageServices : public MessageManagerServices
{
public:
    int MyStatus() const override { return 8; }
    QString MyHomeLocation() const override { return QString(); }
    bool IsMyNumRNSection() const override { return false; }
    int FriendHomeLocation(const QString&) const override { return 0; }
    bool IsGroupExist(const QString&) const override { return false; }
    int GroupMsgPolicy(const QString&) const override { return 0; }
    int UploadMessageFile(const QString&, int, CMessage*, const QString&, int) override { return -1; }
    int DownloadFile(qint32, const QString&, const QString&, const TransferContext&, const QString&,
                     qint32) override
    {
        return -1;
    }
    void RequestFriendInfo(const QString&) override {}
};
