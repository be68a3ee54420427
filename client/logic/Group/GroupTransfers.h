// What the group logic asks of the transfer and address-book services: a file download, a file
// upload, the profiles of users who are not friends, and a profile picture kept by the address
// book. In the program these go to CDownloadService, CUploadService, CFriendMgr and the address
// book's API; a test installs its own to see the requests and answer them with posted results.
// GUI thread.
#pragma once

#include "client/core/RequestContext.h"
#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

struct CAB_GetFriendFace;

class GroupTransfers
{
public:
    virtual ~GroupTransfers() = default;

    // 0 when started; anything else when the service refused (no result follows then).
    virtual int DownloadFile(const QString& url, const QString& localPath,
                             const TransferContext& context) = 0;
    virtual int UploadFile(const QString& path, const TransferContext& context) = 0;
    virtual int RequestProfiles(const QStringList& userIds, const RequestContext& context) = 0;
    virtual int RequestProfileFace(const CAB_GetFriendFace& face) = 0;

    // The installed services, or the program's.
    static GroupTransfers& Get();
    // Installs `services` (null restores the program's); the caller keeps ownership.
    static void Install(GroupTransfers* services);
};
