// The standard command path of a protocol service: the logged-in gate, parse and answer on the
// caller's thread, and hand-over of the parsed parameters to the component thread. Also the one
// place where a service logs a rejected input document, with its secrets masked.
#pragma once

#include "components/CXMLObj.h"
#include "components/ZvsContract.h"

#include <string>

class CXML;
class LogOne;

// The component thread as the command path sees it: takes a parsed parameter object (ownership
// passes) under the command id as message id.
class ZvsCommandSink
{
public:
    virtual ~ZvsCommandSink() = default;
    virtual void PostCommand(int messageId, ZVS_XMPP::CParserObj* parameters) = 0;
};

// The logged-in gate of the services that need an open stream. True when `lastEngineState` is 3
// (dispatch the command). Otherwise writes <root><ret>1104</ret></root> into `output` (when given),
// logs "Not Registered" at the warning level and returns false: the entry point then returns 0.
bool ZvsLoggedInGate(int lastEngineState, const char* rootName, CXML* output, LogOne** log);

// Runs one command the standard way:
//  1. no component thread (`sink` null): logs "m_pXmppThread == NULL" at the error level, returns -1,
//     output untouched;
//  2. creates the parser with `create`, r = Parse(input), Result(output);
//  3. r != 0 releases the parser; r == 0 posts it to the component thread under `commandId`;
//  4. returns r.
// `Parser` derives from ZVS_XMPP::CParserObj and has int Parse(CXML*) and Result(CXML*).
template <typename Parser>
int ZvsRunCommand(ZvsCommandSink* sink, LogOne** log, int commandId, Parser* (*create)(), CXML* input,
                  CXML* output);

// Writes "<message>[InValue = <input document>]" at the error level with the location given, and
// with every secret of the document masked (ZvsMaskSecrets); nothing when the log is not set.
void ZvsLogRejectedInput(LogOne** log, const char* function, const char* file, int line, const char* message,
                         const CXML* input);

// The document text with the values of secret fields replaced by "***": the text of elements and
// the values of attributes whose name (without namespace prefix, any letter case) contains token,
// password, passwd, pwd, secret or credential. Everything else stays byte for byte.
std::string ZvsMaskSecrets(const std::string& documentText);

// Writes an error line through the component log when it is set.
void ZvsLogError(LogOne** log, const char* function, const char* file, int line, const char* text);

template <typename Parser>
int ZvsRunCommand(ZvsCommandSink* sink, LogOne** log, int commandId, Parser* (*create)(), CXML* input,
                  CXML* output)
{
    if (!sink) {
        ZvsLogError(log, "ZvsRunCommand", __FILE__, __LINE__, "m_pXmppThread == NULL");
        return ZVS_RET_UNHANDLED;
    }
    Parser* parser = create();
    const int result = parser->Parse(input);
    parser->Result(output);
    if (result != 0)
        delete parser;
    else
        sink->PostCommand(commandId, parser);
    return result;
}
