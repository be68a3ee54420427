// Start and stop of the authentication worker: the owner and its running worker, and the trace lines
// written to the function log.
#include "client/services/AAS/AASWorker.h"
#include "client/services/AAS/AASWorkerInterface.h"

#include "client/core/MsgHeader.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/UrlConfigMap.h"
#include "tests/client/core/log/LogTestSupport.h"
#include "tests/common/TestSupport.h"

using logtest::Count;
using logtest::ReadAll;

namespace {

class AASWorkerInterfaceTest : public logtest::TempFolder
{
protected:
    void SetUp() override
    {
        logtest::TempFolder::SetUp();
        m_savedLog = *RcsFunctionLogHandle();
        *RcsFunctionLogHandle() = nullptr;
    }
    void TearDown() override
    {
        AAS_Uninit();
        *RcsFunctionLogHandle() = m_savedLog;
        logtest::TempFolder::TearDown();
    }

    // Queues one request and waits until the worker thread has taken it.
    static bool WorkerTakesARequest(AASWorker* worker)
    {
        char* data = nullptr;
        int length = 0;
        const char body[] = "body";
        if (BuildRequestBuffer(0x4001, 1, body, 4, true, &data, &length) != 0)
            return false;
        const bool queued = worker->Message(data, length, true, true);
        delete[] data;
        return queued && mireltest::WaitFor([worker] { return worker->GetQueuedCount() == 0; });
    }

    LogOne* m_savedLog = nullptr;
};

TEST_F(AASWorkerInterfaceTest, InitStartsOneRunningWorkerAndUninitStopsIt)
{
    EXPECT_EQ(AASWorkerInterface::GetWorker(), nullptr);
    EXPECT_EQ(AAS_Init(), 0);
    AASWorkerInterface* owner = AASWorkerInterface::GetInstance();
    AASWorker* worker = AASWorkerInterface::GetWorker();
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->GetCapacity(), AASWorker::kCapacity);
    EXPECT_TRUE(WorkerTakesARequest(worker));

    // Later calls keep the running worker.
    EXPECT_EQ(AAS_Init(), 0);
    EXPECT_EQ(AASWorkerInterface::Init(), 0);
    EXPECT_EQ(AASWorkerInterface::GetInstance(), owner);
    EXPECT_EQ(AASWorkerInterface::GetWorker(), worker);

    EXPECT_EQ(AAS_Uninit(), 0);
    EXPECT_EQ(AASWorkerInterface::GetWorker(), nullptr);
    EXPECT_EQ(AASWorkerInterface::Uninit(), 0);  // nothing left to stop

    // Instance starts a fresh worker on first use after a stop.
    ASSERT_NE(AASWorkerInterface::GetInstance(), nullptr);
    ASSERT_NE(AASWorkerInterface::GetWorker(), nullptr);
    EXPECT_TRUE(WorkerTakesARequest(AASWorkerInterface::GetWorker()));
}

TEST_F(AASWorkerInterfaceTest, WorkerKeepsTheServerAddressAndHasNoCredentials)
{
    AASWorker worker;
    EXPECT_EQ(worker.GetAASUrl(), UrlConfigMap::GetAASUrl());
    EXPECT_TRUE(worker.BuildAuth().isEmpty());
    EXPECT_TRUE(worker.GetAuthorization().isEmpty());
    // Short or unknown requests are dropped without harm.
    MessageItem empty;
    EXPECT_EQ(worker.OnMessage(&empty), -1);
    EXPECT_EQ(worker.OnMessage(nullptr), -1);
}

TEST_F(AASWorkerInterfaceTest, InitAndUninitTraceThemselvesFromLevelThree)
{
    for (int level : {2, 3}) {
        const std::string path = PathOf("func" + std::to_string(level) + ".log");
        LogOne* log = CreateLog(path.c_str());
        log->SetLevel(level);
        *RcsFunctionLogHandle() = log;
        AAS_Init();
        AAS_Uninit();
        *RcsFunctionLogHandle() = nullptr;
        const std::string text = ReadAll(path);
        if (level < 3) {
            EXPECT_EQ(Count(text, "[Enter]"), 0u) << text;
            continue;
        }
        for (const char* fn : {"AASWorkerInterface::Init", "AASWorkerInterface::Uninit"}) {
            const std::regex enter("\\[AASWorkerInterface\\.cpp:\\d+ " + std::string(fn) +
                                   "\\(\\)\\]\\[Enter\\]");
            const std::regex leave("\\[AASWorkerInterface\\.cpp:\\d+ " + std::string(fn) +
                                   "\\(\\)\\]\\[Leave\\]");
            EXPECT_TRUE(std::regex_search(text, enter)) << fn << "\n" << text;
            EXPECT_TRUE(std::regex_search(text, leave)) << fn << "\n" << text;
        }
        // Two traced calls and no other line.
        EXPECT_EQ(Count(text, "[Enter]"), 2u) << text;
        EXPECT_EQ(Count(text, "[Leave]"), 2u) << text;
        EXPECT_EQ(Count(text, "Content:"), 0u) << text;
        EXPECT_LT(text.find("Init()][Enter]"), text.find("Uninit()][Enter]"));
    }
}

}  // namespace
