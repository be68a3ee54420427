// The state of a pass on this thread: the outermost of nested scopes creates it, the scopes made
// inside share it, and it goes with the outermost one. Code that may run inside a pass asks for
// `Current()` and, when there is one, answers from what the pass has kept.
#pragma once

template <typename State>
class ThreadPass
{
public:
    ThreadPass() : m_outermost(Slot() == nullptr)
    {
        if (m_outermost)
            Slot() = new State;
    }
    ~ThreadPass()
    {
        if (m_outermost) {
            delete Slot();
            Slot() = nullptr;
        }
    }
    ThreadPass(const ThreadPass&) = delete;
    ThreadPass& operator=(const ThreadPass&) = delete;

    // The running pass's state on this thread, or null outside a pass.
    static State* Current() { return Slot(); }

private:
    static State*& Slot()
    {
        static thread_local State* state = nullptr;
        return state;
    }

    bool m_outermost;
};
