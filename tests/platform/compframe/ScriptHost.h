// A scriptable stand-in for the component-framework host, for tests of the code that drives
// components and of the components themselves. While a ScriptHost exists it replaces the real host
// behind every XS* operation: it records each call with the texts of its documents, answers loads,
// unloads and commands as scripted, delivers notifications to the subscribed callbacks and lets a
// test inject notifications of its own. Static services registered through XSCMLoadStatic are run
// for real: their entry points are called as the real host calls them.
#pragma once

#include "platform/compframe/XSFrame.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace compframe {

class ScriptHost
{
public:
    // One recorded call. `op` is the operation's name without the "XS" prefix ("InitializeFrame",
    // "UninitializeFrame", "CMLoad", "CMLoadStatic", "CMUnload", "ExecuteCommand", "ExpressNotify",
    // "SubNotify", "UnsubNotify"); `name` is the file name (CMLoad) or the identifier; `id` the
    // command or notification id; `input` and `output` the document texts before and after the call.
    struct Call
    {
        std::string op;
        std::string name;
        int id = 0;
        std::string input;
        std::string output;
        int result = 0;
    };

    // Handles a command sent to a scripted (not statically loaded) component.
    using CommandHandler = std::function<int(int commandId, CXML* input, CXML* output)>;

    // Installs this host; only one may exist at a time.
    ScriptHost();
    // Restores the host that was installed before.
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Results of XSInitializeFrame and XSUninitializeFrame (0 by default).
    void SetFrameResults(int initializeResult, int uninitializeResult);
    // Result of XSCMLoad for `fileName` (0 by default) and the identifier written for it
    // (by default "{" + fileName + "}").
    void SetLoadResult(const std::string& fileName, int result);
    void SetIdentifier(const std::string& fileName, const std::string& identifier);
    // Result of XSCMUnload for `identifier` (0 by default).
    void SetUnloadResult(const std::string& identifier, int result);
    // Handler for the commands of a scripted component; without one a command returns 0 and
    // writes no answer.
    void OnCommand(const std::string& identifier, CommandHandler handler);
    // A fixed answer: `result` returned and `answerText` (when not empty) set as the output document.
    void SetCommandAnswer(const std::string& identifier, int commandId, int result,
                          const std::string& answerText);

    // Calls every callback subscribed for (identifier, notifyId) with a document parsed from
    // `documentText` (null when the text is empty); returns how many callbacks ran.
    int Inject(const std::string& identifier, int notifyId, const std::string& documentText);

    std::vector<Call> Calls() const;
    // The recorded calls of one operation, in order.
    std::vector<Call> CallsOf(const std::string& op) const;
    bool IsSubscribed(const std::string& identifier, int notifyId) const;
    // Identifiers of the statically loaded services still registered, in load order.
    std::vector<std::string> StaticServices() const;
    void ClearCalls();

    // The operations behind the installed table.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    const XSHostOps* previous_;
};

}  // namespace compframe
