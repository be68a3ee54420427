// Tasks: small state machines stepped by a task runner on one thread, arranged in a tree of
// parents and children.
//
// States: blocked -1 (a step that changed nothing; the task waits for Wake or its deadline),
// init 0, start 1, done 2, error 3, response 4, and the derived task's own states from 5 (next).
// Start() makes a task runnable; each step calls the hook of the current state (ProcessStart,
// ProcessResponse, or Process for own states) and its answer becomes the next state. Done and
// error end the task: Stop() runs, every child is aborted, and the runner deletes the task after
// the run.
//
// Deadline: set_timeout_seconds(n) arms a deadline n seconds ahead on the runner's clock; it is
// armed again whenever a step moves the task into start or response (not by a blocked step, not
// in init, done or error); 0 means none. When it has passed, the next step calls OnTimeout
// instead of the state's hook, then fires SignalTimeout; OnTimeout's answer is the next state.
//
// Abort: ends a task early and silently: none of its hooks, OnTimeout or SignalTimeout runs
// again; its children are aborted with it. The runner deletes it later.
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace talk_base {

class Task;
class TaskRunner;

class TaskParent
{
public:
    TaskParent(Task* derivedInstance, TaskParent* parent);
    explicit TaskParent(TaskRunner* derivedInstance);
    virtual ~TaskParent();

    TaskParent* GetParent() { return m_parent; }
    TaskRunner* GetRunner() { return m_runner; }

    // True when no child task is left that has not ended.
    bool AllChildrenDone();
    bool AnyChildError() { return m_childError; }
    bool IsChildTask(Task* task);

protected:
    void OnStopped(Task* task);
    void AbortAllChildren();

private:
    friend class Task;
    void AddChild(Task* child);
    void OnChildStopped(Task* child);

    TaskParent* m_parent;
    TaskRunner* m_runner;
    std::set<Task*> m_children;
    bool m_childError = false;
};

class Task : public TaskParent
{
public:
    enum {
        STATE_BLOCKED = -1,
        STATE_INIT = 0,
        STATE_START = 1,
        STATE_DONE = 2,
        STATE_ERROR = 3,
        STATE_RESPONSE = 4,
        STATE_NEXT = 5,  // the first state of a derived task's own
    };

    explicit Task(TaskParent* parent);
    ~Task() override;

    int32_t unique_id() const { return m_uniqueId; }

    void Start();
    void Step();
    int GetState() const { return m_state; }
    bool HasError() const { return GetState() == STATE_ERROR; }
    bool Blocked() const { return m_blocked; }
    bool IsDone() const { return m_done; }
    bool IsAborted() const { return m_aborted; }
    // Milliseconds since the task was started.
    int64_t ElapsedTime();

    // Ends the task; nowake: do not ask the runner for a run (it deletes the task at its next).
    void Abort(bool nowake = false);
    // Makes a blocked task runnable again and asks the runner for a run.
    void Wake();
    // Ends the task in error at its next step (no hook runs).
    void Error();

    bool TimedOut();
    int64_t timeout_time() const { return m_timeoutTime; }
    int timeout_seconds() const { return m_timeoutSeconds; }
    void set_timeout_seconds(int timeoutSeconds);

    sigslot::signal0<> SignalTimeout;

protected:
    // Dispatches the state to its hook; override for own states (call the base for the others).
    virtual int Process(int state);
    virtual void Stop();
    virtual int ProcessStart() = 0;
    virtual int ProcessResponse() { return STATE_DONE; }
    // The deadline passed; the answer is the next state.
    virtual int OnTimeout() { return STATE_DONE; }
    virtual std::string GetStateName(int state) const;

    void ResetTimeout();
    void ClearTimeout();
    void SuspendTimeout();
    void ResumeTimeout();

private:
    friend class TaskRunner;
    // Changes the deadline and the runner's index of deadlines with it.
    void SetTimeoutTime(int64_t time);
    // The task can be stepped: the runner takes it up at its next run.
    void Unblock();
    // The task ended: the runner deletes it after its run.
    void MarkDone();

    uint64_t m_sequence = 0;  // creation order under the runner
    int m_state = STATE_INIT;
    bool m_blocked = true;
    bool m_done = false;
    bool m_aborted = false;
    bool m_busy = false;
    bool m_error = false;
    bool m_started = false;
    int64_t m_startTime = 0;
    int m_timeoutSeconds = 0;
    int64_t m_timeoutTime = 0;
    bool m_timeoutSuspended = false;
    int32_t m_uniqueId;
};

// Owns and steps the tasks of one thread. The owner says how to schedule a run (WakeTasks, usually
// a posted message whose handler calls RunTasks) and may give the clock (CurrentTime; the kit
// clock by default). PollTasks wakes the tasks whose deadline has passed; call it from a periodic
// tick, or rely on the runner, which asks for a wake-up through SignalTimeoutChange.
class TaskRunner : public TaskParent, public sigslot::has_slots
{
public:
    TaskRunner();
    ~TaskRunner() override;

    virtual void WakeTasks() = 0;
    // Milliseconds on the clock that every deadline of this runner's tasks uses.
    virtual int64_t CurrentTime();

    // Steps every runnable task until all are blocked or ended, then deletes the ended ones.
    void RunTasks();
    // Wakes every task whose deadline has passed (they time out at their next step).
    void PollTasks();

    // The earliest deadline among the live tasks, 0 when there is none.
    int64_t next_task_timeout() const;
    // Fired when the earliest deadline changed.
    sigslot::signal0<> SignalTimeoutChange;

private:
    friend class Task;
    void StartTask(Task* task);
    void AddTask(Task* task);
    void RemoveTask(Task* task);
    void UpdateTaskTimeout();

    // Every task made under this runner, by creation order. A run steps only the tasks that can
    // move (woken, or past their deadline) and deletes only those that ended, so its cost follows
    // the work to do, not the number of tasks waiting (a busy session keeps thousands of them).
    std::map<uint64_t, Task*> m_tasks;
    std::set<uint64_t> m_runnable;                       // woken tasks, by creation order
    std::set<std::pair<int64_t, uint64_t>> m_deadlines;  // (deadline, task) of the armed tasks
    std::set<uint64_t> m_ended;                          // ended tasks waiting to be deleted
    uint64_t m_nextSequence = 1;
    bool m_running = false;
    bool m_deleting = false;
    int64_t m_nextTimeout = 0;
};

}  // namespace talk_base
