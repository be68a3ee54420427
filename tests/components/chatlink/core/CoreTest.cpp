// What chatlink's services share: the stanza log's masking of the login credential, and the XMPP
// thread's handling of a closed stream (its own queue emptied but for the pump's deletion).
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/XmppLog.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/engine/XmppPump.h"

#include <gtest/gtest.h>

using CHATLINK::CXMPPLog;

namespace {

TEST(XmppLogTest, CredentialOfASaslAuthIsMasked)
{
    const struct
    {
        const char* text;
        const char* logged;
    } cases[] = {
        {"<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"TOKEN\">cGM6YUBiOnQ=</auth>",
         "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"TOKEN\">************</auth>"},
        {"<iq id=\"1\"/><auth mechanism=\"TOKEN\" "
         "xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">abc</auth><presence/>",
         "<iq id=\"1\"/><auth mechanism=\"TOKEN\" "
         "xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">***</auth><presence/>"},
        // Cut off before its end tag: everything after the start tag is masked.
        {"<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">secr",
         "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">****"},
        {"<authority>kept</authority>", "<authority>kept</authority>"},
        {"<auth xmlns=\"other\">kept</auth>", "<auth xmlns=\"other\">kept</auth>"},
        {"<message><body>auth</body></message>", "<message><body>auth</body></message>"},
        {"<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"/>",
         "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"/>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CXMPPLog::MaskCredential(c.text), c.logged) << c.text;
}

TEST(XmppThreadTest, ClosedStateLeavesOnlyThePumpsDeletionQueued)
{
    CHATLINK::CRcsZorvClient client;
    ASSERT_TRUE(client.Init());
    CHATLINK::XmppThread* thread = client.Thread();
    std::vector<int> states;
    struct Seen : sigslot::has_slots
    {
        std::vector<int>* states;
        void On(int state, buzz::XmppClient*) { states->push_back(state); }
    } seen;
    seen.states = &states;
    client.SignalStateChange.connect(&seen, &Seen::On);

    talk_base::MessageList before, after;
    bool pumpKept = false;
    thread->Invoke([&] {
        thread->GetPump();
        thread->Clear(thread, talk_base::MQID_ANY, &before);  // the one-second tick
        thread->PostDelayed(CHATLINK::XmppThread::kTickMs, thread,
                            CHATLINK::XmppThread::XMPP_THREAD_MSG_PUMP_TICK);
        thread->OnStateChange(3, 0, 0);
        thread->OnStateChange(5, 0, 0);
        thread->Clear(thread, talk_base::MQID_ANY, &after);
        pumpKept = thread->CurrentPump() != nullptr;
        thread->Post(thread, CHATLINK::XmppThread::XMPP_THREAD_MSG_PUMP_DELETE);
    });
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before.front().message_id,
              static_cast<uint32_t>(CHATLINK::XmppThread::XMPP_THREAD_MSG_PUMP_TICK));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.front().message_id,
              static_cast<uint32_t>(CHATLINK::XmppThread::XMPP_THREAD_MSG_PUMP_DELETE));
    EXPECT_TRUE(pumpKept);  // deleted after the current processing, not inside the report
    EXPECT_EQ(states, (std::vector<int>{3, 5}));
    EXPECT_EQ(thread->LastState(), 5);
    // The posted deletion runs in its turn (a synchronous call may be served before it).
    bool gone = false;
    for (int tries = 0; tries < 100000 && !gone; ++tries)
        thread->Invoke([&] { gone = thread->CurrentPump() == nullptr; });
    EXPECT_TRUE(gone);
}

}  // namespace
