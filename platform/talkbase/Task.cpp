#include "platform/talkbase/Task.h"

#include "platform/talkbase/Clock.h"

#include <algorithm>
#include <atomic>

namespace talk_base {

namespace {
std::atomic<int32_t> g_nextTaskId{1};
}

// ---- TaskParent ----

TaskParent::TaskParent(Task* derivedInstance, TaskParent* parent)
    : m_parent(parent), m_runner(parent ? parent->GetRunner() : nullptr)
{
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
        m_done = true;
        m_aborted = true;
        TaskParent::OnStopped(this);
    }
    TaskRunner* runner = GetRunner();
    if (runner && !runner->m_deleting) {
        auto& tasks = runner->m_tasks;
        tasks.erase(std::remove(tasks.begin(), tasks.end(), this), tasks.end());
    }
}

void Task::Start()
{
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
        m_done = true;
        m_state = STATE_ERROR;
        m_blocked = true;
        Stop();
        return;
    }

    m_busy = true;
    const int newState = Process(m_state);
    m_busy = false;

    if (m_aborted) {
        // Aborted by its own hook: finish the abort now that the hook returned.
        m_blocked = true;
        Stop();
        return;
    }

    if (newState == STATE_BLOCKED) {
        m_blocked = true;
    } else {
        m_state = newState;
        m_blocked = false;
        if (newState == STATE_START || newState == STATE_RESPONSE)
            ResetTimeout();
    }

    if (newState == STATE_DONE || newState == STATE_ERROR) {
        m_done = true;
        m_error = newState == STATE_ERROR;
        m_blocked = true;
        ClearTimeout();
        Stop();
    }
}

void Task::Abort(bool nowake)
{
    if (m_aborted || m_done)
        return;
    m_aborted = true;
    m_done = true;
    m_timeoutTime = 0;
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
        m_blocked = false;
    if (GetRunner())
        GetRunner()->WakeTasks();
}

void Task::Error()
{
    if (m_error || m_done)
        return;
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
    const bool allowed = m_state != STATE_INIT && m_state != STATE_DONE && m_state != STATE_ERROR && !m_done;
    if (m_timeoutSeconds > 0 && allowed && !m_timeoutSuspended && GetRunner())
        m_timeoutTime = GetRunner()->CurrentTime() + static_cast<int64_t>(m_timeoutSeconds) * 1000;
    else
        m_timeoutTime = 0;
    if (GetRunner())
        GetRunner()->UpdateTaskTimeout();
}

void Task::ClearTimeout()
{
    m_timeoutTime = 0;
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
    m_deleting = true;
    std::vector<Task*> tasks;
    tasks.swap(m_tasks);
    for (Task* task : tasks)
        delete task;
}

int64_t TaskRunner::CurrentTime()
{
    return TimeMs();
}

void TaskRunner::AddTask(Task* task)
{
    m_tasks.push_back(task);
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
        // Tasks made during the run are appended and stepped in the same pass.
        for (size_t i = 0; i < m_tasks.size(); ++i) {
            Task* task = m_tasks[i];
            while (!task->Blocked() && !task->IsDone()) {
                task->Step();
                didRun = true;
            }
            if (!task->IsDone() && task->TimedOut()) {
                task->Step();
                didRun = true;
            }
        }
    }
    // Delete what ended; a destructor never steps other tasks.
    std::vector<Task*> ended;
    std::vector<Task*> live;
    for (Task* task : m_tasks)
        (task->IsDone() ? ended : live).push_back(task);
    m_tasks.swap(live);
    m_deleting = true;
    for (Task* task : ended)
        delete task;
    m_deleting = false;
    m_running = false;
    UpdateTaskTimeout();
}

void TaskRunner::PollTasks()
{
    const int64_t now = CurrentTime();
    bool wake = false;
    for (Task* task : m_tasks) {
        if (!task->IsDone() && task->timeout_time() != 0 && task->timeout_time() <= now) {
            wake = true;
            break;
        }
    }
    if (wake)
        WakeTasks();
}

int64_t TaskRunner::next_task_timeout() const
{
    int64_t next = 0;
    for (Task* task : m_tasks) {
        const int64_t t = task->timeout_time();
        if (!task->IsDone() && t != 0 && (next == 0 || t < next))
            next = t;
    }
    return next;
}

void TaskRunner::UpdateTaskTimeout()
{
    const int64_t next = next_task_timeout();
    if (next != m_nextTimeout) {
        m_nextTimeout = next;
        SignalTimeoutChange();
    }
}

}  // namespace talk_base
