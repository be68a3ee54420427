// A large upload cut off half way against the operator's upload server asks the state of its task
// through the program's own sender (the requester and the feed-and-settings worker, answered to the
// broken transfer through the started responder) and resumes from the offset the server reports,
// leaving a byte-identical file.
#include "client/db/ServerAddressMap.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Transfer/ReBrokenTransfer.h"
#include "client/logic/Transfer/UploadService.h"
#include "client/logic/Transfer/UploadTask.h"
#include "client/logic/Transfer/UploadTaskInfo.h"
#include "client/services/OSE/OSEApi.h"
#include "client/services/OSE/OSERequester.h"
#include "operator/upload/UploadServer.h"
#include "tests/client/logic/Transfer/TransferEvents.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

#include <memory>

namespace {

class OSEResumeTest : public TransferFixture
{
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        ASSERT_TRUE(m_server.Start(m_folder.FilePath("store")));
        QMap<QString, QString> addresses;
        addresses.insert("rifurl", m_server.BaseUrl() + "/");
        FillServerAddressMap(addresses);
        CUploadService::GetInstance();
        OSE_Init(m_server.BaseUrl() + "/");
        eLum::OSEServer::GetInstance().Start();
        SetSyncUploadTaskQuerySender(&eLum::OSERequester::QuerySyncUploadTaskInfo);
    }
    void TearDown() override
    {
        OSE_Uninit();
        eLum::OSEServer::GetInstance().Stop();
        TransferFixture::TearDown();
        m_server.Stop();
    }

    mirelpeers::UploadServer m_server;
};

TEST_F(OSEResumeTest, ABrokenUploadAsksThroughTheRequesterAndResumes)
{
    const QString path = MakeFile("clip.mp4", 500000);
    CMessage message;
    message.m_strMsgID = "msg-7";
    message.m_toMessagePartner = CMessagePartner("bob", Partner_User);
    std::unique_ptr<CMessage> copy(new CMessage(message));
    m_server.DropNextUploadAfter(200000);
    ASSERT_EQ(
        CUploadService::GetInstance()->UploadFile(2, path, TransferContext::Make(3, copy.get()), "msg-7", 3),
        0);

    // The broken upload posts nothing; the resumed one posts the one result.
    ASSERT_TRUE(m_events->WaitForCount(CUploadTask::kResultEventId, 1));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    const QList<SeenEvent> results = m_events->Events(CUploadTask::kResultEventId);
    ASSERT_EQ(results.size(), 1);
    const UploadFileResultInfo result = EventRecorder::Upload(results.first());
    EXPECT_EQ(result.m_result, UploadFileResult_Success);
    EXPECT_EQ(result.m_context.kind, 20);
    std::unique_ptr<UploadTaskInfo> info(result.m_context.Pointer<UploadTaskInfo>());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->msgID, QString("msg-7"));
    ASSERT_EQ(info->fileUploadInfos.size(), 1);
    EXPECT_EQ(info->fileUploadInfos[0].pgs, 200000);

    // Address, the cut-off bytes, the worker's task query with the user's credentials, the rest.
    const std::vector<mirelpeers::UploadPeerRequest> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    const mirelpeers::UploadPeerRequest& query = requests[2];
    EXPECT_EQ(query.path, QByteArray(mirelpeers::UploadServer::kTaskInfoPath));
    EXPECT_EQ(query.headers.value("authorization"), "Basic " + QByteArray("alice:alice-token").toBase64());
    EXPECT_EQ(query.headers.value("user-agent"), QByteArray("Mozilla/5.0"));
    EXPECT_EQ(query.body,
              QByteArray("<syncUploadTaskInfo>\r\n<account>alice</account>\r\n</syncUploadTaskInfo>\r\n"));
    EXPECT_EQ(requests[3].headers.value("range"), QByteArray("bytes=200000-500000"));
    EXPECT_EQ(requests[3].bodyBytes, 300000);

    const mirelpeers::UploadPeerTask stored = m_server.Task(info->taskID);
    EXPECT_TRUE(stored.complete());
    EXPECT_EQ(Sha256Of(stored.file), Sha256Of(path));
    EXPECT_EQ(ReBrokenTransferRegistry::GetInstance().Count(), 0);
}

}  // namespace
