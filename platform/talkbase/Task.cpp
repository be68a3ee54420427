/*
 * Runs cooperative state machines that form a tree under a TaskRunner. Step passes the current
 * state to Process, and the state that comes back decides whether the task blocks, goes on or
 * ends. Tasks enter the runner's sets by sequence number: Unblock makes one runnable,
 * SetTimeoutTime files its deadline and MarkDone queues it for deletion. RunTasks steps what is
 * runnable or overdue until a pass does nothing, then deletes the ended tasks. When a task stops,
 * its children are aborted before its parent forgets it.
 */
#include "platform/talkbase/Task.h"

#include "platform/talkbase/Clock.h"

#include <algorithm>
#include <atomic>

namespace talk_base {

namespace {
// Atomic, so tasks created on different threads still get different ids.
std::atomic<int32_t> g_nextTaskId{1};
}

// ---- TaskParent ----

TaskParent::TaskParent(Task* derivedInstance, TaskParent* parent)
    : m_parent(parent), m_runner(parent ? parent->GetRunner() : nullptr)
{
    // The Task is still under construction at this point, so AddChild may do no more than store
    // the pointer.
    if (m_parent)
        m_parent->AddChild(derivedInstance);
}

TaskParent::TaskParent(TaskRunner* derivedInstance) : m_parent(nullptr), m_runner(derivedInstance) {}

TaskParent::~TaskParent() = default;

void TaskParent::AddChild(Task* child)
{
    m_children.insert(child);
}

bool TaskParent::AllChildrenDone()
{
    // Without children the answer is true.
    for (Task* child : m_children) {
        if (!child->IsDone())
            return false;
    }
    return true;
}

bool TaskParent::IsChildTask(Task* task)
{
    return m_children.count(task) != 0;
}

void TaskParent::AbortAllChildren()
{
    // Aborting a child removes it from the set: work on a copy.
    std::set<Task*> copy = m_children;
    for (Task* child : copy)
        child->Abort(true);
}

void TaskParent::OnStopped(Task* task)
{
    // The children go first, while this task is still linked to its parent.
    AbortAllChildren();
    if (m_parent)
        m_parent->OnChildStopped(task);
}

void TaskParent::OnChildStopped(Task* child)
{
    if (child->HasError())
        m_childError = true;
    m_children.erase(child);
}

// ---- Task ----

Task::Task(TaskParent* parent) : TaskParent(this, parent), m_uniqueId(g_nextTaskId++)
{
    if (GetRunner())
        GetRunner()->AddTask(this);
}

Task::~Task()
{
    // Deleted before it ended (by its owner, or by the runner's destructor): leave the tree.
    if (!m_done) {
        // Set before leaving the tree, so that an Abort arriving on the way returns at once.
        // TaskParent::OnStopped is called directly because the derived part of the object is
        // already destroyed.
        m_done = true;
        m_aborted = true;
        TaskParent::OnStopped(this);
    }
    if (TaskRunner* runner = GetRunner())
        runner->RemoveTask(this);
}

void Task::SetTimeoutTime(int64_t time)
{
    TaskRunner* runner = GetRunner();
    // Deadlines are stored as pairs of time and sequence, so the old pair must go while
    // m_timeoutTime still holds its time. A time of 0 means no deadline.
    if (runner && m_timeoutTime != 0)
        runner->m_deadlines.erase({m_timeoutTime, m_sequence});
    m_timeoutTime = time;
    if (runner && time != 0)
        runner->m_deadlines.insert({time, m_sequence});
}

void Task::Unblock()
{
    m_blocked = false;
    // This only files the task; the stepping happens in RunTasks.
    if (TaskRunner* runner = GetRunner())
        runner->m_runnable.insert(m_sequence);
}

void Task::MarkDone()
{
    m_done = true;
    if (TaskRunner* runner = GetRunner()) {
        // The task is queued rather than deleted, since one of its own methods may still be on the
        // call stack.
        runner->m_ended.insert(m_sequence);
        // An ended task's deadline no longer counts (it may keep the value itself).
        if (m_timeoutTime != 0)
            runner->m_deadlines.erase({m_timeoutTime, m_sequence});
    }
}

void Task::Start()
{
    // Only the first call has an effect, and a task that ended before it was started stays ended.
    if (m_started || m_done)
        return;
    m_started = true;
    m_startTime = GetRunner() ? GetRunner()->CurrentTime() : TimeMs();
    Wake();
}

int64_t Task::ElapsedTime()
{
    return (GetRunner() ? GetRunner()->CurrentTime() : TimeMs()) - m_startTime;
}

void Task::Step()
{
    if (m_done) {
        m_blocked = true;
        return;
    }
    if (m_error) {
        // Error() was asked for: end without running a hook.
        MarkDone();
        m_state = STATE_ERROR;
        m_blocked = true;
        Stop();
        return;
    }

    // While this is set, Abort leaves the call to Stop to the code below, so the children are not
    // aborted in the middle of the hook.
    m_busy = true;
    const int newState = Process(m_state);
    m_busy = false;

    if (m_aborted) {
        // Aborted by its own hook: finish the abort now that the hook returned.
        m_blocked = true;
        Stop();
        return;
    }

    // m_state is kept, so the same hook runs again after the next wake: a ProcessStart that
    // returned STATE_BLOCKED is simply called once more.
    if (newState == STATE_BLOCKED) {
        m_blocked = true;
    } else {
        m_state = newState;
        Unblock();
        // Entering either state starts a full new time-out period. ResetTimeout reads m_state,
        // which is why the assignment comes first.
        if (newState == STATE_START || newState == STATE_RESPONSE)
            ResetTimeout();
    }

    if (newState == STATE_DONE || newState == STATE_ERROR) {
        MarkDone();
        // The outcome is stored before Stop, during which the parent's OnChildStopped looks at the
        // task.
        m_error = newState == STATE_ERROR;
        m_blocked = true;
        ClearTimeout();
        Stop();
    }
}

// With nowake the runner is not prompted to run; AbortAllChildren uses this for tasks that end
// along with their parent.
void Task::Abort(bool nowake)
{
    if (m_aborted || m_done)
        return;
    m_aborted = true;
    MarkDone();
    SetTimeoutTime(0);
    if (!m_busy) {
        Stop();
        if (!nowake)
            Wake();
    }
}

void Task::Wake()
{
    // A task that was not started yet stays put; an ended one only needs deleting.
    if (m_started && !m_done)
        Unblock();
    if (GetRunner())
        GetRunner()->WakeTasks();
}

void Task::Error()
{
    if (m_error || m_done)
        return;
    // Nothing ends here: the flag takes effect in the next Step.
    m_error = true;
    Wake();
}

std::string Task::GetStateName(int state) const
{
    switch (state) {
        case STATE_BLOCKED:
            return "BLOCKED";
        case STATE_INIT:
            return "INIT";
        case STATE_START:
            return "START";
        case STATE_DONE:
            return "DONE";
        case STATE_ERROR:
            return "ERROR";
        case STATE_RESPONSE:
            return "RESPONSE";
    }
    return "??";
}

int Task::Process(int state)
{
    // An expired deadline takes precedence over the state's own hook. It is cleared first, so that
    // OnTimeout does not run again for the same deadline, and the value OnTimeout returns becomes
    // the next state.
    if (TimedOut()) {
        ClearTimeout();
        const int next = OnTimeout();
        SignalTimeout();
        return next;
    }
    switch (state) {
        case STATE_INIT:
            return STATE_START;
        case STATE_START:
            return ProcessStart();
        case STATE_RESPONSE:
            return ProcessResponse();
        case STATE_DONE:
        case STATE_ERROR:
            return STATE_BLOCKED;
    }
    // A state that this switch does not know ends the task with an error.
    return STATE_ERROR;
}

void Task::Stop()
{
    // The parent forgets the task; its children end with it.
    TaskParent::OnStopped(this);
}

bool Task::TimedOut()
{
    return m_timeoutSeconds != 0 && m_timeoutTime != 0 && GetRunner() &&
           GetRunner()->CurrentTime() >= m_timeoutTime;
}

void Task::set_timeout_seconds(int timeoutSeconds)
{
    m_timeoutSeconds = timeoutSeconds;
    ResetTimeout();
}

void Task::ResetTimeout()
{
    // The period counts only between start and end. With 30 seconds and a clock at 5000 the
    // deadline is 35000; the widening to 64 bits keeps periods above 2147483 seconds from
    // overflowing an int.
    const bool allowed = m_state != STATE_INIT && m_state != STATE_DONE && m_state != STATE_ERROR && !m_done;
    if (m_timeoutSeconds > 0 && allowed && !m_timeoutSuspended && GetRunner())
        SetTimeoutTime(GetRunner()->CurrentTime() + static_cast<int64_t>(m_timeoutSeconds) * 1000);
    else
        SetTimeoutTime(0);
    if (GetRunner())
        GetRunner()->UpdateTaskTimeout();
}

void Task::ClearTimeout()
{
    SetTimeoutTime(0);
    if (GetRunner())
        GetRunner()->UpdateTaskTimeout();
}

void Task::SuspendTimeout()
{
    if (!m_timeoutSuspended) {
        m_timeoutSuspended = true;
        ResetTimeout();
    }
}

void Task::ResumeTimeout()
{
    if (m_timeoutSuspended) {
        // Resuming grants a full new period, not the rest of the suspended one.
        m_timeoutSuspended = false;
        ResetTimeout();
    }
}

// ---- TaskRunner ----

TaskRunner::TaskRunner() : TaskParent(this) {}

TaskRunner::~TaskRunner()
{
    // Abort everything first (children before nothing runs any more), then delete.
    AbortAllChildren();
    // RemoveTask now returns at once, and the tasks sit in a local map, so the destructors cannot
    // disturb the loop below.
    m_deleting = true;
    std::map<uint64_t, Task*> tasks;
    tasks.swap(m_tasks);
    for (const auto& entry : tasks)
        delete entry.second;
}

int64_t TaskRunner::CurrentTime()
{
    return TimeMs();
}

void TaskRunner::AddTask(Task* task)
{
    // Numbers only rise, so the ordering of the sets is also the order of creation.
    task->m_sequence = m_nextSequence++;
    m_tasks.emplace(task->m_sequence, task);
}

void TaskRunner::RemoveTask(Task* task)
{
    if (m_deleting)
        return;
    m_tasks.erase(task->m_sequence);
    m_runnable.erase(task->m_sequence);
    m_ended.erase(task->m_sequence);
    if (task->m_timeoutTime != 0)
        m_deadlines.erase({task->m_timeoutTime, task->m_sequence});
}

void TaskRunner::StartTask(Task* task)
{
    task->Start();
}

void TaskRunner::RunTasks()
{
    if (m_running)
        return;  // a task woke another from inside the run: the loop below picks it up
    m_running = true;
    bool didRun = true;
    while (didRun) {
        didRun = false;
        // The tasks past their deadline step too (they time out).
        const int64_t now = m_deadlines.empty() ? 0 : CurrentTime();
        // The set is sorted by time, so the loop can stop at the first deadline still ahead.
        for (auto it = m_deadlines.begin(); it != m_deadlines.end() && it->first <= now; ++it)
            m_runnable.insert(it->second);
        // One pass in creation order; tasks woken during the pass that come later are stepped
        // in it, earlier ones in the next.
        uint64_t next = 0;
        // Each turn searches again from next instead of advancing an iterator, because a step may
        // insert into or erase from m_runnable, the current position included.
        for (auto it = m_runnable.lower_bound(next); it != m_runnable.end();
             it = m_runnable.lower_bound(next)) {
            const uint64_t sequence = *it;
            m_runnable.erase(it);
            next = sequence + 1;
            const auto found = m_tasks.find(sequence);
            if (found == m_tasks.end())
                continue;
            Task* task = found->second;
            // A task keeps the thread until it blocks or ends, so a chain of states without a wait
            // runs in one go.
            while (!task->Blocked() && !task->IsDone()) {
                task->Step();
                didRun = true;
            }
            // A blocked task that is overdue gets one step, in which Process takes the time-out
            // path.
            if (!task->IsDone() && task->TimedOut()) {
                task->Step();
                didRun = true;
            }
            if (task->Blocked() || task->IsDone())
                m_runnable.erase(sequence);  // else a time-out moved it on: the next pass steps it
        }
    }
    // Delete what ended; a destructor never steps other tasks.
    std::vector<Task*> ended;
    // Ended tasks are collected and taken out of the map before any is deleted, so no destructor
    // runs while m_ended is being walked.
    for (uint64_t sequence : m_ended) {
        const auto found = m_tasks.find(sequence);
        if (found != m_tasks.end()) {
            ended.push_back(found->second);
            m_tasks.erase(found);
        }
        m_runnable.erase(sequence);
    }
    m_ended.clear();
    m_deleting = true;
    for (Task* task : ended) {
        // RemoveTask does nothing during these deletions, so a deadline that was set again after
        // MarkDone has to be taken out here.
        if (task->m_timeoutTime != 0)
            m_deadlines.erase({task->m_timeoutTime, task->m_sequence});
        delete task;
    }
    m_deleting = false;
    m_running = false;
    UpdateTaskTimeout();
}

void TaskRunner::PollTasks()
{
    // The first entry is the earliest deadline; if it is not due, none is.
    if (!m_deadlines.empty() && m_deadlines.begin()->first <= CurrentTime())
        WakeTasks();
}

int64_t TaskRunner::next_task_timeout() const
{
    return m_deadlines.empty() ? 0 : m_deadlines.begin()->first;
}

void TaskRunner::UpdateTaskTimeout()
{
    const int64_t next = next_task_timeout();
    // Signalled only on a change, so a listener need not set its timer again for the same time. A
    // value of 0 says that no deadline is left.
    if (next != m_nextTimeout) {
        m_nextTimeout = next;
        SignalTimeoutChange();
    }
}

}  // namespace talk_base
