// Shared pieces of the protocol-layer suites: a stand-in for the component host that records every
// subscription and command and answers commands from a script, and a receiver on the event bus.
#pragma once

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QThread>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace apitest {

struct Command
{
    std::string component;
    int id;
    std::string input;
};

// While it lives, the host is this recorder: subscriptions are kept in a set, commands are recorded
// and answered with the output text scripted for their id (and the result scripted for it, 0 by
// default).
class FakeHost
{
public:
    FakeHost()
    {
        s_self = this;
        m_saved = XSSetHostOps(&kOps);
    }
    ~FakeHost()
    {
        XSSetHostOps(m_saved);
        s_self = nullptr;
    }

    void Answer(int commandId, const std::string& output, int result = 0)
    {
        m_outputs[commandId] = output;
        m_results[commandId] = result;
    }

    // Runs while the command is executed (after it is recorded), as a component's synchronous
    // notification would.
    void OnCommand(int commandId, std::function<void()> hook) { m_hooks[commandId] = std::move(hook); }
    // The commands of that id recorded so far.
    size_t Count(int commandId) const
    {
        size_t n = 0;
        for (const Command& c : commands)
            n += c.id == commandId;
        return n;
    }

    std::vector<Command> commands;
    std::vector<std::tuple<std::string, int, XSNotifyCallBack>> subscribed;  // in the order made
    std::set<std::tuple<std::string, int, XSNotifyCallBack>> live;

private:
    static int Execute(const char* component, int id, CXML* input, CXML* output)
    {
        FakeHost* self = s_self;
        self->commands.push_back({component, id, input ? input->GetDoc() : std::string()});
        auto out = self->m_outputs.find(id);
        if (out != self->m_outputs.end() && output && !out->second.empty())
            output->SetDoc(out->second.c_str());
        auto hook = self->m_hooks.find(id);
        if (hook != self->m_hooks.end() && hook->second)
            hook->second();
        auto result = self->m_results.find(id);
        return result == self->m_results.end() ? 0 : result->second;
    }
    static int Sub(const char* component, int id, XSNotifyCallBack callback)
    {
        s_self->subscribed.emplace_back(component, id, callback);
        s_self->live.emplace(component, id, callback);
        return 0;
    }
    static int Unsub(const char* component, int id, XSNotifyCallBack callback)
    {
        return s_self->live.erase(std::make_tuple(std::string(component), id, callback)) ? 0 : -108;
    }
    static int Nothing() { return 0; }

    static constexpr XSHostOps kOps = {&Nothing, &Nothing, nullptr, nullptr, nullptr,
                                       &Execute, nullptr,  &Sub,    &Unsub};
    static inline FakeHost* s_self = nullptr;

    const XSHostOps* m_saved = nullptr;
    std::map<int, std::string> m_outputs;
    std::map<int, int> m_results;
    std::map<int, std::function<void()>> m_hooks;
};

struct SeenEvent
{
    int msgId;
    int seqId;
    QByteArray body;
    bool result;
    QThread* thread;
};

// Collects the application events the bus hands on, with the thread each arrived on.
class EventSink : public QObject
{
public:
    // Events posted before the sink existed are delivered first, to nobody.
    EventSink()
    {
        Drain();
        KovEventMgr::GetInstance()->Attach(this);
    }
    ~EventSink() override { KovEventMgr::GetInstance()->Detach(this); }

    // Delivers what is posted so far (the bus's own event, then the clones it re-posted).
    void Drain()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
    }

    std::vector<SeenEvent> events;

protected:
    void customEvent(QEvent* e) override
    {
        if (auto* ev = dynamic_cast<KovBaseEvent*>(e))
            events.push_back(
                {ev->GetMsgId(), ev->GetSeqId(), ev->GetBody(), ev->GetResult(), QThread::currentThread()});
    }
};

// The document's text without the line breaks the writer puts between elements.
inline std::string OneLine(std::string text)
{
    std::string out;
    for (char c : text)
        if (c != '\n' && c != '\r')
            out += c;
    return out;
}

}  // namespace apitest
