// The scriptable host: a table of the nine operations bound to the one live ScriptHost.
#include "tests/platform/compframe/ScriptHost.h"

#include "xml/CXML.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace compframe {

// Everything a test scripts and everything the host records. The operations copy what they need
// under the lock and release it before running a command, a callback or a service entry, since
// those may call the host again.
struct ScriptHost::Impl
{
    // A service loaded by ScriptLoadStatic, with the entries that later operations call: table
    // slots 1, 2 and 4.
    struct StaticService
    {
        std::string identifier;
        XSCInitializeProc initialize;
        XSCUninitializeProc uninitialize;
        XSCCmdCallBackProc command;
    };

    mutable std::mutex lock;
    std::vector<Call> calls;
    int initializeResult = 0;
    int uninitializeResult = 0;
    // Load results and identifiers are keyed by file name, unload results by identifier. A missing
    // key means the default: result 0, and "{name}" as the identifier.
    std::map<std::string, int> loadResults;
    std::map<std::string, std::string> identifiers;
    std::map<std::string, int> unloadResults;
    std::map<std::string, CommandHandler> handlers;
    std::map<std::pair<std::string, int>, std::pair<int, std::string>> answers;
    std::vector<StaticService> statics;
    std::map<std::pair<std::string, int>, std::vector<XSNotifyCallBack>> subscriptions;

    // Takes the lock itself. The mutex is not recursive, so no caller may hold it here.
    void Record(Call call)
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(std::move(call));
    }
};

namespace {

// The operations are plain functions without a context argument, so they find their host through
// this pointer.
ScriptHost::Impl* g_live = nullptr;

// A null document gives empty text, so optional inputs and outputs can be recorded without a check
// by the caller.
std::string TextOf(const CXML* document)
{
    return document ? document->GetDoc() : std::string();
}

// Valid only while a ScriptHost exists.
ScriptHost::Impl& Live()
{
    return *g_live;
}

int ScriptInitializeFrame()
{
    ScriptHost::Impl& s = Live();
    int rc = s.initializeResult;
    s.Record({"InitializeFrame", "", 0, "", "", rc});
    return rc;
}

int ScriptUninitializeFrame()
{
    ScriptHost::Impl& s = Live();
    int rc = s.uninitializeResult;
    s.Record({"UninitializeFrame", "", 0, "", "", rc});
    return rc;
}

// Opens no library. Without a script, loading "liba.so" returns 0 and the identifier "{liba.so}".
// The buffer must hold XS_IDENTIFIER_SIZE bytes; it is left alone when the load fails.
int ScriptLoad(const char* fileName, int, char* buffer)
{
    ScriptHost::Impl& s = Live();
    const std::string name = fileName ? fileName : "";
    int rc = 0;
    std::string identifier = "{" + name + "}";
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto r = s.loadResults.find(name);
        if (r != s.loadResults.end())
            rc = r->second;
        auto i = s.identifiers.find(name);
        if (i != s.identifiers.end())
            identifier = i->second;
    }
    if (rc == 0 && buffer) {
        // Clearing first and copying at most one byte less than the size keeps the identifier
        // terminated, even when it is cut.
        std::memset(buffer, 0, XS_IDENTIFIER_SIZE);
        std::memcpy(buffer, identifier.data(), std::min<size_t>(identifier.size(), XS_IDENTIFIER_SIZE - 1));
    }
    s.Record({"CMLoad", name, 0, "", rc == 0 ? identifier : "", rc});
    return rc;
}

// Unlike ScriptLoad this runs real code: the filler fills the table, the information entry names
// the service, and the initialise entry starts it. The call is recorded last, so host calls made
// by the service while it starts come before it in the list.
int ScriptLoadStatic(XSCFillEntriesProc filler, int, int)
{
    ScriptHost::Impl& s = Live();
    XSCEntryPoint table[XS_ENTRY_TABLE_SIZE] = {};
    int rc = filler ? filler(table) : XS_E_ARGUMENT;
    std::string identifier;
    if (rc == 0) {
        auto information = reinterpret_cast<XSCInformationProc>(table[3]);
        XSCInformationRecord record;
        std::memset(&record, 0, sizeof(record));
        // Slots 1 to 5 must all be filled, and this is checked before any of them is called.
        if (!table[1] || !table[2] || !information || !table[4] || !table[5]) {
            rc = XS_E_ENTRY;
        } else if (information(&record) != 0 || !record.identifier[0]) {
            rc = XS_E_INFORMATION;
        } else {
            // The length is bounded by the field, so an identifier that fills it without a
            // terminator is still read correctly.
            identifier.assign(record.identifier, strnlen(record.identifier, sizeof(record.identifier)));
            ScriptHost::Impl::StaticService service{identifier, reinterpret_cast<XSCInitializeProc>(table[1]),
                                                    reinterpret_cast<XSCUninitializeProc>(table[2]),
                                                    reinterpret_cast<XSCCmdCallBackProc>(table[4])};
            {
                std::lock_guard<std::mutex> guard(s.lock);
                s.statics.push_back(service);
            }
            // Runs after the lock is released and the service is listed, so its initialise entry
            // can already use the host, even to send itself a command.
            rc = service.initialize(nullptr) == 0 ? 0 : XS_E_INITIALIZE;
        }
    }
    s.Record({"CMLoadStatic", identifier, 0, "", "", rc});
    return rc;
}

// A scripted non-zero result leaves a static service loaded. An identifier that is not loaded
// still gives 0 unless scripted otherwise.
int ScriptUnload(const char* identifier, int)
{
    ScriptHost::Impl& s = Live();
    const std::string name = identifier ? identifier : "";
    int rc = 0;
    XSCUninitializeProc uninitialize = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto r = s.unloadResults.find(name);
        if (r != s.unloadResults.end())
            rc = r->second;
        auto it =
            std::find_if(s.statics.begin(), s.statics.end(),
                         [&](const ScriptHost::Impl::StaticService& x) { return x.identifier == name; });
        if (it != s.statics.end() && rc == 0) {
            uninitialize = it->uninitialize;
            s.statics.erase(it);
        }
    }
    // The service is off the list by now, so a command sent to it from its own uninitialise entry
    // no longer reaches it.
    if (uninitialize)
        uninitialize(nullptr);
    s.Record({"CMUnload", name, 0, "", "", rc});
    return rc;
}

// The first match answers: a loaded static service, then a fixed answer for this command, then the
// handler of the identifier. With none of them the result is 0 and the output stays as it was.
int ScriptExecuteCommand(const char* identifier, int commandId, CXML* input, CXML* output)
{
    ScriptHost::Impl& s = Live();
    const std::string name = identifier ? identifier : "";
    // Taken before the command runs, so the record shows the input as sent even if the command
    // changes the document.
    const std::string inputText = TextOf(input);
    XSCCmdCallBackProc command = nullptr;
    ScriptHost::CommandHandler handler;
    bool answered = false;
    std::pair<int, std::string> answer;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (const auto& service : s.statics) {
            if (service.identifier == name)
                command = service.command;
        }
        auto h = s.handlers.find(name);
        if (h != s.handlers.end())
            handler = h->second;
        auto a = s.answers.find({name, commandId});
        if (a != s.answers.end()) {
            answered = true;
            answer = a->second;
        }
    }
    int rc = 0;
    if (command) {
        rc = command(commandId, input, output);
    } else if (answered) {
        rc = answer.first;
        if (output && !answer.second.empty())
            output->SetDoc(answer.second.c_str());
    } else if (handler) {
        rc = handler(commandId, input, output);
    }
    // Recorded after the command, with its output, so host calls made inside it come earlier in
    // the list.
    s.Record({"ExecuteCommand", name, commandId, inputText, TextOf(output), rc});
    return rc;
}

// Calls a copy of the subscriber list with the lock released, so a callback may subscribe or
// unsubscribe. Such a change counts from the next delivery. Returns how many callbacks ran.
int Deliver(ScriptHost::Impl& s, const std::string& identifier, int notifyId, CXML* document)
{
    std::vector<XSNotifyCallBack> callbacks;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.subscriptions.find({identifier, notifyId});
        if (it != s.subscriptions.end())
            callbacks = it->second;
    }
    for (XSNotifyCallBack callback : callbacks)
        callback(identifier.c_str(), notifyId, document);
    return static_cast<int>(callbacks.size());
}

int ScriptExpressNotify(const char* identifier, int notifyId, CXML* document, int)
{
    ScriptHost::Impl& s = Live();
    const std::string name = identifier ? identifier : "";
    // Recorded before delivery, so calls made by the subscribers follow it in the list, the
    // reverse of ScriptExecuteCommand.
    s.Record({"ExpressNotify", name, notifyId, TextOf(document), "", 0});
    Deliver(s, name, notifyId, document);
    return 0;
}

int ScriptSubNotify(const char* identifier, int notifyId, XSNotifyCallBack callback)
{
    ScriptHost::Impl& s = Live();
    const std::string name = identifier ? identifier : "";
    if (callback) {
        std::lock_guard<std::mutex> guard(s.lock);
        auto& list = s.subscriptions[{name, notifyId}];
        // Subscribing the same callback twice succeeds but keeps one entry, so it is called once
        // for each notification.
        if (std::find(list.begin(), list.end(), callback) == list.end())
            list.push_back(callback);
    }
    s.Record({"SubNotify", name, notifyId, "", "", callback ? 0 : XS_E_ARGUMENT});
    return callback ? 0 : XS_E_ARGUMENT;
}

int ScriptUnsubNotify(const char* identifier, int notifyId, XSNotifyCallBack callback)
{
    ScriptHost::Impl& s = Live();
    const std::string name = identifier ? identifier : "";
    int rc = XS_E_NOT_FOUND;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.subscriptions.find({name, notifyId});
        if (it != s.subscriptions.end()) {
            auto pos = std::find(it->second.begin(), it->second.end(), callback);
            if (pos != it->second.end()) {
                it->second.erase(pos);
                rc = 0;
            }
            // Erasing from the vector leaves the map iterator valid. Dropping the empty list keeps
            // the map to keys that have subscribers.
            if (it->second.empty())
                s.subscriptions.erase(it);
        }
    }
    s.Record({"UnsubNotify", name, notifyId, "", "", rc});
    return rc;
}

// The entries are matched to the fields of XSHostOps by position, so their order must follow that
// struct.
const XSHostOps kScriptOps = {
    ScriptInitializeFrame, ScriptUninitializeFrame, ScriptLoad,      ScriptLoadStatic, ScriptUnload,
    ScriptExecuteCommand,  ScriptExpressNotify,     ScriptSubNotify, ScriptUnsubNotify};

}  // namespace

// The check comes before any change, so a refused second host leaves the first one working. g_live
// is set before the table is installed, so no operation finds it null.
ScriptHost::ScriptHost() : impl_(new Impl)
{
    if (g_live)
        throw std::logic_error("a ScriptHost is installed already");
    g_live = impl_.get();
    previous_ = XSSetHostOps(&kScriptOps);
}

ScriptHost::~ScriptHost()
{
    // The table is taken out before g_live is cleared, for the same reason. A previous table equal
    // to kScriptOps is not put back, because its functions would have no host behind them.
    XSSetHostOps(previous_ == &kScriptOps ? nullptr : previous_);
    g_live = nullptr;
}

void ScriptHost::SetFrameResults(int initializeResult, int uninitializeResult)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->initializeResult = initializeResult;
    impl_->uninitializeResult = uninitializeResult;
}

void ScriptHost::SetLoadResult(const std::string& fileName, int result)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->loadResults[fileName] = result;
}

void ScriptHost::SetIdentifier(const std::string& fileName, const std::string& identifier)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->identifiers[fileName] = identifier;
}

void ScriptHost::SetUnloadResult(const std::string& identifier, int result)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->unloadResults[identifier] = result;
}

// A second handler for the same identifier replaces the first. It receives each command id that
// has no fixed answer.
void ScriptHost::OnCommand(const std::string& identifier, CommandHandler handler)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->handlers[identifier] = std::move(handler);
}

// Applies to one command id: with an answer set for 4, command 5 still goes to the handler. Empty
// text returns the result without touching the output.
void ScriptHost::SetCommandAnswer(const std::string& identifier, int commandId, int result,
                                  const std::string& answerText)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->answers[{identifier, commandId}] = {result, answerText};
}

// Plays a notification from the host's side. It is not recorded as a call, and it returns the
// number of callbacks reached, so 0 means that nobody was subscribed.
int ScriptHost::Inject(const std::string& identifier, int notifyId, const std::string& documentText)
{
    if (documentText.empty())
        return Deliver(*impl_, identifier, notifyId, nullptr);
    // Lives only until Inject returns, so a callback must not keep the pointer.
    CXML document(documentText.c_str());
    return Deliver(*impl_, identifier, notifyId, &document);
}

// Returns a copy, which stays valid while other threads go on recording.
std::vector<ScriptHost::Call> ScriptHost::Calls() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->calls;
}

// The name must be the recorded one, such as "CMLoad" or "ExecuteCommand". The lock is taken
// inside Calls, so it must not be held here.
std::vector<ScriptHost::Call> ScriptHost::CallsOf(const std::string& op) const
{
    std::vector<Call> result;
    for (const Call& call : Calls()) {
        if (call.op == op)
            result.push_back(call);
    }
    return result;
}

bool ScriptHost::IsSubscribed(const std::string& identifier, int notifyId) const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    auto it = impl_->subscriptions.find({identifier, notifyId});
    return it != impl_->subscriptions.end() && !it->second.empty();
}

// In the order of loading, without the services unloaded since.
std::vector<std::string> ScriptHost::StaticServices() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    std::vector<std::string> result;
    for (const auto& service : impl_->statics)
        result.push_back(service.identifier);
    return result;
}

// Forgets the record only; scripted results, handlers, static services and subscriptions stay.
void ScriptHost::ClearCalls()
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->calls.clear();
}

}  // namespace compframe
