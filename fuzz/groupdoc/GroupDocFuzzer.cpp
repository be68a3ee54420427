// Fuzz target of what chatlink's group service reads: the first byte picks the reader, the rest
// is its input: a command document (the second byte picks the command), a stanza pushed by the
// group server (through the three receiving tasks and the notifier), or an answer to a request
// (through every request notification). Besides the sanitizers it checks that a parser's code
// is one of its three and that every notification is a "group" document.
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppTaskParentInterface.h"
#include "components/chatlink/group/GroupNotify.h"
#include "components/chatlink/group/GroupPushTasks.h"
#include "components/chatlink/group/ParserFactory.h"
#include "fuzz/common/CommandDocument.h"
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace VELK_GROUP;

// A runner and a client stand-in that the receiving tasks can live under.
class Runner : public talk_base::TaskRunner
{
public:
    // Nothing needs waking here, because Push calls RunTasks itself at each point where tasks
    // should advance.
    void WakeTasks() override {}
};

// Acts as both the parent task and the client interface: GetClient returns this same object, so
// tasks created under it register their handlers here. Outgoing stanzas are dropped and reported
// as 0, so replies go nowhere and are not checked.
class Client : public buzz::XmppTaskParentInterface, public buzz::XmppClientInterface
{
public:
    explicit Client(talk_base::TaskParent* parent) : buzz::XmppTaskParentInterface(parent) {}
    int GetState() const override { return 3; }
    const buzz::Jid& jid() const override { return m_jid; }
    std::string NextId() override { return std::to_string(++m_id); }
    int SendStanza(const buzz::XmlElement*) override { return 0; }
    int SendStanzaError(const buzz::XmlElement*, int, const std::string&) override { return 0; }
    void AddXmppTask(buzz::XmppStanzaHandler* handler, int) override { m_handlers.push_back(handler); }
    void RemoveXmppTask(buzz::XmppStanzaHandler*) override {}
    buzz::XmppClientInterface* GetClient() override { return this; }
    // Staying blocked keeps this task unfinished, so its child tasks live until Push aborts it.
    int ProcessStart() override { return STATE_BLOCKED; }

    // Borrowed pointers in order of registration; the level argument is ignored. RemoveXmppTask
    // leaves entries in place, so the list must be walked before the tasks are aborted and
    // deleted.
    std::vector<buzz::XmppStanzaHandler*> m_handlers;

private:
    buzz::Jid m_jid{"alice@mirel.test/pc"};
    int m_id = 0;
};

// Callback given to CGroupNotify in both Push and Answer; the code is ignored. The text must begin
// with exactly "<group>" at offset 0, so a leading XML declaration or a root with attributes
// aborts, as does a null document.
void CheckDocument(int, CXML* document)
{
    if (!document || document->GetDoc().find("<group>") != 0)
        std::abort();
}

void ParseCommand(uint8_t which, const std::string& text)
{
    // A constant "42" from the callback keeps runs repeatable: the same input meets the same value
    // each time.
    CXmlFactory factory([] { return std::string("42"); });
    using Creator = CGroupBaseParam* (*)(CXmlFactory&);
    // The order is part of the input format: inserting an entry in the middle changes which
    // command existing inputs select. With 21 entries, a second byte of 25 gives 25 % 21 = 4, the
    // send-message parser. The explicit return type lets each lambda convert to Creator although
    // the factory calls may return derived pointers.
    static const Creator kCreators[] = {
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupServiceDiscoveryParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupCreateParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupGetConfigInfoParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupChangeSettingParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupSendMessageParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupSearchParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupGetMemberParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupGetListParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupChangeMemberDescParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupApplyParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGrantAdminPrivilegeParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupQuitParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupKickOutParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupGetMembersPsParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupDeleteParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupApplyAcceptParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupApplyDeclineParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupChangeNickParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupInviteParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupInviteAcceptParam(); },
        [](CXmlFactory& f) -> CGroupBaseParam* { return f.CreateCGroupInviteDeclineParam(); },
    };
    std::unique_ptr<CGroupBaseParam> parser(
        kCreators[which % (sizeof(kCreators) / sizeof(kCreators[0]))](factory));
    mirelfuzz::CheckCommandDocument(text, {0, 1002}, *parser);
}

void Push(const std::string& text)
{
    std::unique_ptr<buzz::XmlElement> stanza(buzz::XmlElement::ForStr(text));
    if (!stanza)
        return;
    // Declared before notify, so it is destroyed after it. The client and the three tasks are
    // created with new and never deleted here, because the runner deletes its tasks once they are
    // done; putting them on the stack would free them wrongly.
    Runner runner;
    Client* client = new Client(&runner);
    CGroupNotify notify(&CheckDocument);
    auto* stanzas = new CGroupPushMessageStanzaTask(client, "group.mirel.test");
    stanzas->SignalInvite.connect(&notify, &CGroupNotify::OnInvite);
    stanzas->SignalInviteDeclined.connect(&notify, &CGroupNotify::OnInviteDeclined);
    stanzas->SignalApply.connect(&notify, &CGroupNotify::OnJoinApplying);
    stanzas->SignalConfigNotify.connect(&notify, &CGroupNotify::OnConfigUpdate);
    stanzas->SignalApplyDeclined.connect(&notify, &CGroupNotify::OnApplyDeclined);
    auto* messages = new CGroupPushMessageIMTask(client, "group.mirel.test");
    messages->SignalGroupMessage.connect(&notify, &CGroupNotify::OnRecvGroupMessage);
    auto* presences = new CGroupPushPresenceStanzaTask(client, "group.mirel.test");
    presences->SignalMemberNotice.connect(&notify, &CGroupNotify::OnMemberJoin);
    presences->SignalMemberQuit.connect(&notify, &CGroupNotify::OnMemberRemoved);
    presences->SignalMemberKicked.connect(&notify, &CGroupNotify::OnMemberKicked);
    presences->SignalGroupDestroyed.connect(&notify, &CGroupNotify::OnDestroyed);
    presences->SignalNickChanged.connect(&notify, &CGroupNotify::OnChangeNick);
    // All signals are connected before the tasks first run, so no notification can be emitted
    // without reaching notify.
    client->Start();
    stanzas->Start();
    messages->Start();
    presences->Start();
    runner.RunTasks();
    // Offers the stanza to the handlers in turn and stops at the first that accepts it, so at most
    // one task takes it.
    for (buzz::XmppStanzaHandler* handler : client->m_handlers) {
        if (handler->HandleStanza(stanza.get()))
            break;
    }
    // A handler may only queue the stanza it accepted; this pass gives its task the turn to
    // process it and emit its signal.
    runner.RunTasks();
    // Aborting the client also ends its children. The RunTasks after it lets the runner delete
    // them while notify still exists.
    client->Abort();
    runner.RunTasks();
}

void Answer(const std::string& text)
{
    std::unique_ptr<buzz::XmlElement> answer(buzz::XmlElement::ForStr(text));
    if (!answer)
        return;
    // One kick-out request serves all nine notifications in the loop, so only the code and the
    // notification vary for a given answer.
    CGroupNotify notify(&CheckDocument);
    CGroupKickOutParam kick;
    kick.m_strTo = "g1@group.mirel.test";
    kick.m_strAppExtend = "<app-extend>x</app-extend>";
    kick.m_strQuery = "<query/>";
    // Both codes are tried with the same answer, whatever it contains, which makes 18 calls per
    // input.
    for (int code : {0, 1003}) {
        notify.OnGroupSeviceDiscovery(code, &kick, answer.get());
        notify.OnGroupCreate(code, &kick, answer.get());
        notify.OnMemberRemove(code, &kick, answer.get());
        notify.OnGroupSearch(code, &kick, answer.get());
        notify.OnGroupSetAffiliation(code, &kick, answer.get());
        notify.OnGroupGetConfigInfo(code, &kick, answer.get());
        notify.OnGroupSubmitConfigInfo(code, &kick, answer.get());
        notify.OnChangeNickSuccessOrFail(code, &kick, answer.get());
        notify.OnMemberQuit(code, &kick, answer.get());
    }
    CGroupSendMessageParam message;
    message.m_strTo = "g1@group.mirel.test";
    message.m_strMsgId = "7";
    message.m_strAppExtend = "t";
    // These two take no code, so the same answer goes through both the success and the error path,
    // even when its content fits only one.
    notify.OnMsgSendSuccess(&message, answer.get());
    notify.OnMsgSendError(&message, answer.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both selector bytes are required for every reader, though only ParseCommand uses the second.
    // An input of exactly two bytes passes an empty text.
    if (size < 2)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    // A first byte of 3 gives 0 and parses a command, 4 gives 1 and pushes a stanza, and 5 gives 2
    // and reaches the default.
    switch (data[0] % 3) {
        case 0:
            ParseCommand(data[1], text);
            break;
        case 1:
            Push(text);
            break;
        default:
            Answer(text);
            break;
    }
    return 0;
}
