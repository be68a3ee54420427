// The transfer and address-book services of the group logic, recorded instead of run: each
// request is kept with its context so that a test can answer it with a posted result event.
#pragma once

#include "client/logic/Group/GroupTransfers.h"
#include "client/services/CAB/CABRecords.h"

#include <QtCore/QList>

class FakeGroupTransfers : public GroupTransfers
{
public:
    struct Transfer
    {
        QString url;   // empty for an upload
        QString path;  // the local file
        TransferContext context;
    };
    struct Profiles
    {
        QStringList userIds;
        RequestContext context;
    };

    FakeGroupTransfers() { Install(this); }
    ~FakeGroupTransfers() override { Install(nullptr); }

    int DownloadFile(const QString& url, const QString& localPath, const TransferContext& context) override
    {
        downloads.append({url, localPath, context});
        return answer;
    }
    int UploadFile(const QString& path, const TransferContext& context) override
    {
        uploads.append({QString(), path, context});
        return answer;
    }
    int RequestProfiles(const QStringList& userIds, const RequestContext& context) override
    {
        profiles.append({userIds, context});
        return answer;
    }
    int RequestProfileFace(const CAB_GetFriendFace& face) override
    {
        faces.append(face);
        return answer;
    }

    int answer = 0;  // what every request returns
    QList<Transfer> downloads;
    QList<Transfer> uploads;
    QList<Profiles> profiles;
    QList<CAB_GetFriendFace> faces;
};
