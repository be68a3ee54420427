// Tasks under a runner on a fake clock: state walk, deadlines re-armed on entering start or
// response only, the time-out hook and signal, and silence of aborted children.
#include "platform/talkbase/Task.h"
#include "tests/platform/talkbase/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace talk_base;

namespace {

// Runs tasks synchronously when asked; the test calls Run() to play the owner's posted message.
class TestRunner : public TaskRunner
{
public:
    void WakeTasks() override { ++wakes; }
    void Run()
    {
        PollTasks();
        RunTasks();
    }
    int wakes = 0;
};

// A task driven by a script: each hook call appends to the log and returns the next answer.
class ScriptTask : public Task, public sigslot::has_slots
{
public:
    ScriptTask(TaskParent* parent, std::string name, std::vector<int>* startAnswers,
               std::vector<int>* responseAnswers, std::vector<std::string>* log)
        : Task(parent),
          m_name(std::move(name)),
          m_start(startAnswers),
          m_response(responseAnswers),
          m_log(log)
    {
        SignalTimeout.connect(this, &ScriptTask::OnTimeoutSignal);
    }
    ~ScriptTask() override { m_log->push_back(m_name + ":deleted"); }

    int timeoutAnswer = STATE_DONE;

protected:
    int ProcessStart() override { return Next(m_start, "start"); }
    int ProcessResponse() override { return Next(m_response, "response"); }
    int OnTimeout() override
    {
        m_log->push_back(m_name + ":OnTimeout");
        return timeoutAnswer;
    }

private:
    int Next(std::vector<int>* answers, const char* hook)
    {
        m_log->push_back(m_name + ":" + hook);
        if (answers->empty())
            return STATE_BLOCKED;
        const int next = answers->front();
        answers->erase(answers->begin());
        return next;
    }
    void OnTimeoutSignal() { m_log->push_back(m_name + ":SignalTimeout"); }

    std::string m_name;
    std::vector<int>* m_start;
    std::vector<int>* m_response;
    std::vector<std::string>* m_log;
};

class TaskTest : public ::testing::Test
{
protected:
    void SetUp() override { SetClockForTesting(&clock); }
    void TearDown() override { SetClockForTesting(nullptr); }
    FakeClock clock;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(TaskTest, RequestTaskWalksStartResponseDoneAndIsDeleted)
{
    TestRunner runner;
    std::vector<int> start{Task::STATE_RESPONSE};
    std::vector<int> response{Task::STATE_BLOCKED, Task::STATE_DONE};
    auto* task = new ScriptTask(&runner, "t", &start, &response, &log);
    task->set_timeout_seconds(15);
    runner.Run();
    EXPECT_TRUE(log.empty());  // created, not started: not stepped
    task->Start();
    EXPECT_GT(runner.wakes, 0);
    runner.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"t:start", "t:response"}));
    EXPECT_FALSE(runner.AllChildrenDone());
    task->Wake();  // the answer arrived
    runner.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"t:start", "t:response", "t:response", "t:deleted"}));
    EXPECT_TRUE(runner.AllChildrenDone());
    EXPECT_EQ(runner.next_task_timeout(), 0);
}

TEST_F(TaskTest, DeadlineIsArmedOnEnteringStartOrResponseNotByBlockedSteps)
{
    TestRunner runner;
    std::vector<int> start{Task::STATE_RESPONSE};
    std::vector<int> response;  // always blocked
    auto* task = new ScriptTask(&runner, "t", &start, &response, &log);
    task->set_timeout_seconds(15);
    EXPECT_EQ(task->timeout_time(), 0);  // not armed in init
    task->Start();
    runner.Run();
    const int64_t armed = clock.TimeMs() + 15000;
    EXPECT_EQ(task->timeout_time(), armed);
    EXPECT_EQ(runner.next_task_timeout(), armed);

    clock.AdvanceTimeMs(10000);
    task->Wake();  // a blocked step does not move the deadline
    runner.Run();
    EXPECT_EQ(task->timeout_time(), armed);

    clock.AdvanceTimeMs(4999);
    runner.Run();
    EXPECT_EQ(log.back(), "t:response");
    clock.AdvanceTimeMs(1);
    runner.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"t:start", "t:response", "t:response", "t:OnTimeout",
                                             "t:SignalTimeout", "t:deleted"}));
}

TEST_F(TaskTest, TimeoutAnswerCanKeepTheTaskAndReArmsItsDeadline)
{
    TestRunner runner;
    std::vector<int> start{Task::STATE_RESPONSE};
    std::vector<int> response;
    auto* task = new ScriptTask(&runner, "t", &start, &response, &log);
    task->timeoutAnswer = Task::STATE_RESPONSE;
    task->set_timeout_seconds(2);
    task->Start();
    runner.Run();
    clock.AdvanceTimeMs(2000);
    runner.Run();
    // Back in response: OnTimeout ran once, the deadline is two seconds ahead again.
    EXPECT_EQ(std::count(log.begin(), log.end(), "t:OnTimeout"), 1);
    EXPECT_EQ(task->timeout_time(), clock.TimeMs() + 2000);
    task->Abort();
    runner.Run();
    EXPECT_EQ(log.back(), "t:deleted");
}

TEST_F(TaskTest, AbortedChildrenStaySilentAndAreDeleted)
{
    TestRunner runner;
    std::vector<int> parentStart{Task::STATE_RESPONSE};
    std::vector<int> parentResponse;
    auto* parent = new ScriptTask(&runner, "p", &parentStart, &parentResponse, &log);
    std::vector<int> childStart{Task::STATE_RESPONSE};
    std::vector<int> childResponse;
    auto* child = new ScriptTask(parent, "c", &childStart, &childResponse, &log);
    auto* unstarted = new ScriptTask(parent, "u", &childStart, &childResponse, &log);
    (void)unstarted;
    child->set_timeout_seconds(15);
    parent->Start();
    child->Start();
    runner.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"p:start", "p:response", "c:start", "c:response"}));

    parentResponse.push_back(Task::STATE_DONE);  // the parent ends (its stream closed)
    parent->Wake();
    child->Wake();
    clock.AdvanceTimeMs(60000);  // the child's deadline passes too
    runner.Run();
    // The parent's last step aborted both children: no hook and no time-out for them.
    std::vector<std::string> expected{"p:start", "p:response", "c:start", "c:response", "p:response"};
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + expected.size()), expected);
    std::vector<std::string> rest(log.begin() + expected.size(), log.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"c:deleted", "p:deleted", "u:deleted"}));
    EXPECT_TRUE(runner.AllChildrenDone());
}

TEST_F(TaskTest, ErrorAnswerEndsTheTaskAndRunnerDeletesLeftoversOnDestruction)
{
    std::vector<int> start{Task::STATE_ERROR};
    std::vector<int> response;
    {
        TestRunner runner;
        auto* failing = new ScriptTask(&runner, "f", &start, &response, &log);
        std::vector<int> waitingStart{Task::STATE_RESPONSE};
        auto* waiting = new ScriptTask(&runner, "w", &waitingStart, &response, &log);
        failing->Start();
        waiting->Start();
        runner.Run();
        EXPECT_TRUE(runner.AnyChildError());
        EXPECT_EQ(log, (std::vector<std::string>{"f:start", "w:start", "w:response", "f:deleted"}));
    }
    EXPECT_EQ(log.back(), "w:deleted");
}

TEST_F(TaskTest, ManyWaitingTasksOnlyTheWokenAndTheDueStepInCreationOrder)
{
    TestRunner runner;
    std::vector<int> start[4] = {
        {Task::STATE_RESPONSE}, {Task::STATE_RESPONSE}, {Task::STATE_RESPONSE}, {Task::STATE_RESPONSE}};
    std::vector<int> response[4] = {{}, {Task::STATE_BLOCKED, Task::STATE_DONE}, {}, {}};
    ScriptTask* tasks[4];
    for (int i = 0; i < 4; ++i) {
        tasks[i] = new ScriptTask(&runner, "t" + std::to_string(i), &start[i], &response[i], &log);
        tasks[i]->set_timeout_seconds(10 + i);
    }
    // Started last to first, stepped first to last.
    for (int i = 3; i >= 0; --i)
        tasks[i]->Start();
    runner.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"t0:start", "t0:response", "t1:start", "t1:response", "t2:start",
                                             "t2:response", "t3:start", "t3:response"}));
    EXPECT_EQ(runner.next_task_timeout(), clock.TimeMs() + 10000);

    // Woken: only t1 steps, and ends; the earliest deadline stays t0's.
    log.clear();
    tasks[1]->Wake();
    runner.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"t1:response", "t1:deleted"}));
    EXPECT_EQ(runner.next_task_timeout(), clock.TimeMs() + 10000);

    // t0 and t2 are due: they time out in creation order; t3 waits.
    log.clear();
    clock.AdvanceTimeMs(12000);
    runner.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"t0:OnTimeout", "t0:SignalTimeout", "t2:OnTimeout",
                                             "t2:SignalTimeout", "t0:deleted", "t2:deleted"}));
    EXPECT_EQ(runner.next_task_timeout(), clock.TimeMs() + 1000);
}
