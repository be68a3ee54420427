#include "client/logic/Group/GroupTransfers.h"

#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Transfer/DownloadService.h"
#include "client/logic/Transfer/UploadService.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABRecords.h"

namespace {

class ProgramTransfers : public GroupTransfers
{
public:
    int DownloadFile(const QString& url, const QString& localPath, const TransferContext& context) override
    {
        return CDownloadService::GetInstance()->DownloadFile(1, url, localPath, context, QString(), -1);
    }
    int UploadFile(const QString& path, const TransferContext& context) override
    {
        return CUploadService::GetInstance()->UploadFile(1, path, context, QString(), -1);
    }
    int RequestProfiles(const QStringList& userIds, const RequestContext& context) override
    {
        return CFriendMgr::GetInstance()->ReqToGetUserInfoByUserID(userIds, context);
    }
    int RequestProfileFace(const CAB_GetFriendFace& face) override { return CAB_GetOthersFace(face); }
};

GroupTransfers* g_installed = nullptr;

}  // namespace

GroupTransfers& GroupTransfers::Get()
{
    static ProgramTransfers program;
    return g_installed ? *g_installed : program;
}

void GroupTransfers::Install(GroupTransfers* services)
{
    g_installed = services;
}
