// A logged-in chatlink session for the tests of the protocol services: the operator's XMPP server
// with alice (logged in by the register service) and bob, chatlink's client object with its XMPP
// thread on the kit's fake clock, the services under test initialised through their entry points,
// and every notification collected in arrival order.
#pragma once

#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/engine/XmppPump.h"
#include "components/chatlink/register/RegisterEntry.h"
#include "operator/xmpp/XmppServer.h"
#include "platform/compframe/XSFrame.h"
#include "tests/platform/talkbase/FakeClock.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace servicetest {

struct Note
{
    std::string sender;
    int id = 0;
    std::string document;
};

inline std::mutex& NoteLock()
{
    static std::mutex lock;
    return lock;
}
inline std::condition_variable& NoteChanged()
{
    static std::condition_variable changed;
    return changed;
}
inline std::vector<Note>& Notes()
{
    static std::vector<Note> notes;
    return notes;
}

inline int CollectNote(const char* sender, int id, CXML* document)
{
    std::lock_guard<std::mutex> guard(NoteLock());
    Notes().push_back({sender ? sender : "", id, document ? document->GetDoc() : std::string()});
    NoteChanged().notify_all();
    return 0;
}

// A document's text without the line breaks the writer puts between elements.
inline std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// The text of the child `name` of the root `root`, or "<missing>".
inline std::string Child(const std::string& document, const char* root, const char* name)
{
    CXML doc(document.c_str());
    doc.ResetPos();
    if (!doc.FindElem(root) || !doc.FindChildElem(name))
        return "<missing>";
    return doc.GetChildData();
}

// The names of the root's children in order.
inline std::vector<std::string> ChildNames(const std::string& document)
{
    std::vector<std::string> names;
    CXML doc(document.c_str());
    doc.ResetPos();
    if (!doc.FindElem())
        return names;
    doc.IntoElem();
    while (doc.FindElem()) {
        const std::string sub = doc.GetSubDoc();
        size_t end = sub.find_first_of(" />", 1);
        names.push_back(sub.substr(1, end == std::string::npos ? std::string::npos : end - 1));
    }
    return names;
}

using CommandEntry = int (*)(int, CXML*, CXML*);

class ServicePeerFixture : public ::testing::Test
{
protected:
    // The services under test: their initialise and uninitialise entry points.
    virtual void InitializeServices() = 0;
    virtual void UninitializeServices() = 0;
    // (sender, notification id) pairs to collect.
    virtual std::vector<std::pair<const char*, int>> Subscriptions() = 0;

    void SetUp() override
    {
        talk_base::SetClockForTesting(&clock);
        ASSERT_EQ(XSInitializeFrame(), 0);
        for (const auto& s : Subscriptions())
            XSSubNotify(s.first, s.second, &CollectNote);
        XSSubNotify("{2E6FF581-1E9D-a1dd-4B44-EF6D133E76C3}", 4096, &CollectRegisterNote);
        {
            std::lock_guard<std::mutex> guard(NoteLock());
            Notes().clear();
            m_loggedIn = 0;
        }
        ASSERT_TRUE(server.Start(mirelpeers::XmppServerOptions()));
        server.AddAccount({"alice@mirel.test", "", "token-alice"});
        server.AddAccount({"bob@mirel.test", "", "token-bob"});
        zorv = new CHATLINK::CRcsZorvClient;
        CHATLINK::SetZorvClient(zorv);
        REGISTER_XSCInitialize(nullptr);
        InitializeServices();
        ASSERT_TRUE(zorv->Init());
    }

    void TearDown() override
    {
        UninitializeServices();
        REGISTER_XSCUninitialize(nullptr);
        CHATLINK::SetZorvClient(nullptr);
        delete zorv;
        XSUninitializeFrame();
        server.Stop();
        talk_base::SetClockForTesting(nullptr);
    }

    // Logs alice in and waits until the services have heard that the stream is open.
    void Login()
    {
        const std::string document =
            "<reg><jid>alice@mirel.test/pc</jid><server-ip>127.0.0.1</server-ip><server-port>" +
            std::to_string(server.Port()) +
            "</server-port><auth-token>token-alice</auth-token><client-type>pc</client-type></reg>";
        CXML input(document.c_str());
        CXML output;
        int before = 0;
        {
            std::lock_guard<std::mutex> guard(NoteLock());
            before = m_loggedIn;
        }
        ASSERT_EQ(REGISTER_XSCCmdCallBack(101, &input, &output), 0);
        std::unique_lock<std::mutex> guard(NoteLock());
        ASSERT_TRUE(NoteChanged().wait_for(guard, std::chrono::seconds(20),
                                           [before] { return m_loggedIn > before; }));
        guard.unlock();
        ASSERT_EQ(zorv->Thread()->LastState(), 3);
    }

    void Logout()
    {
        CXML output;
        ASSERT_EQ(REGISTER_XSCCmdCallBack(102, nullptr, &output), 0);
        const int64_t start = RealMs();
        while (zorv->Thread()->LastState() != 5 && RealMs() - start < 20000)
            Sync();
        ASSERT_EQ(zorv->Thread()->LastState(), 5);
    }

    int Command(CommandEntry entry, int id, const std::string& document, std::string* answer = nullptr)
    {
        CXML input(document.c_str());
        CXML output;
        const int rc = entry(id, document.empty() ? nullptr : &input, &output);
        if (answer)
            *answer = Flat(output.GetDoc());
        return rc;
    }

    // The next notification of the services under test (bounded real-time wait).
    bool NextNote(Note* out, int timeoutMs = 20000)
    {
        std::unique_lock<std::mutex> guard(NoteLock());
        const bool got = NoteChanged().wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                                [this] { return Notes().size() > m_taken; });
        if (got)
            *out = Notes()[m_taken++];
        return got;
    }
    size_t Untaken()
    {
        std::lock_guard<std::mutex> guard(NoteLock());
        return Notes().size() - m_taken;
    }

    // Waits for the first stanza from alice that `pred` accepts, after those already seen.
    bool ExpectFromAlice(const std::function<bool(const mirelpeers::XmppReceived&)>& pred,
                         mirelpeers::XmppReceived* out = nullptr)
    {
        return server.Expect(
            [&](const mirelpeers::XmppReceived& r) { return r.account == "alice@mirel.test" && pred(r); },
            20000, out);
    }

    // Runs what is queued on the XMPP thread before this call.
    void Sync()
    {
        zorv->Thread()->Invoke([] {});
    }

    // On the XMPP thread: every task whose deadline has passed on the fake clock times out now.
    void RunDueTasks()
    {
        CHATLINK::XmppThread* thread = zorv->Thread();
        thread->Invoke([thread] {
            if (buzz::XmppPump* pump = thread->CurrentPump()) {
                pump->PollTasks();
                pump->RunTasks();
            }
        });
    }

    static int64_t RealMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    talk_base::FakeClock clock;
    mirelpeers::XmppServer server;
    CHATLINK::CRcsZorvClient* zorv = nullptr;
    size_t m_taken = 0;

private:
    static int CollectRegisterNote(const char*, int, CXML* document)
    {
        std::lock_guard<std::mutex> guard(NoteLock());
        if (document && Child(document->GetDoc(), "reg", "error-code") == "0")
            ++m_loggedIn;
        NoteChanged().notify_all();
        return 0;
    }
    static inline int m_loggedIn = 0;
};

}  // namespace servicetest
