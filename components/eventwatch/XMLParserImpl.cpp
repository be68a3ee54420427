/*
 * Translates between eventwatch's XML documents and its plain parameter objects. Parsing attaches
 * the input, steps inside the expected root element and copies children into the object's fields,
 * so a field that is not read keeps its default unless the code sets one. Writing goes the other
 * way: the root is added to the output, the fields become its children, and the cursor is reset
 * for the next reader. The factory at the end hands out the objects that do this work.
 */
#include "components/eventwatch/XMLParserImpl.h"

#include "components/eventwatch/EventwatchLog.h"
#include "xml/CXML.h"

#include <new>

namespace EVENTWATCH {

namespace {

// Attaches the input and enters its first top-level element `root`: 1 entered, 0 no such element,
// -1 no document.
int EnterRoot(CXMLObj& parser, CXML* input, const char* root)
{
    // The reset makes the result independent of where an earlier reader left the cursor. Without
    // IntoElem the later field lookups would search beside the root instead of among its children.
    CXML* document = nullptr;
    if (!parser.AttachInput(input, &document))
        return -1;
    document->ResetPos();
    if (!parser.FindField(root, true))
        return 0;
    document->IntoElem();
    return 1;
}

// Output of one element with children; false (and a log line) without a document.
bool StartOutput(CXMLObj& parser, CXML* output, const char* root)
{
    // Result methods return nothing, so for a null output the log line is the only sign that no
    // document was written.
    if (!parser.SetOutputXml(output)) {
        EW_LOG(0, "input param is null");
        return false;
    }
    output->AddElem(root);
    return true;
}

// Commands 3 and 4 read <sub><id>N</id></sub>.
int ParseId(CXMLObj& parser, CXML* input, int& id)
{
    const int entered = EnterRoot(parser, input, "sub");
    if (entered < 0)
        return -1;
    // Success here does not mean an id was read: without "sub" the caller gets 0 and an id still
    // at -1. With "sub", an id text such as "abc" reads as 0 and is refused below.
    if (entered == 0)
        return 0;
    parser.GetIntField(id, "id", true, true);
    return id > 0 ? 0 : -1;
}

}  // namespace

int CXMLCSubMsg::Parse(CXML* input)
{
    const int entered = EnterRoot(*this, input, "sub");
    if (entered < 0)
        return -1;
    // A document without "sub" also succeeds, leaving from, to and event empty, so callers cannot
    // take 0 as proof that they are filled.
    if (entered == 0)
        return 0;
    if (!GetStringField(from, "from", true, true) || !GetStringField(to, "to", true, true) ||
        !GetStringField(event, "event", true, true))
        return -1;
    // The results of these two reads are ignored: unlike from, to and event, a missing number does
    // not fail the command.
    GetIntField(expires, "expires", true, true);
    GetIntField(ifrefresh, "ifrefresh", true, true);
    // FindField leaves the cursor on the element, so its text and its name attribute must be read
    // before another lookup moves it.
    if (FindField("req-uri-param", true)) {
        reqUriParam = m_input->GetData();
        name = m_input->GetAttrib("name");
    }
    GetStringField(accept, "accept", false, true);
    GetStringField(supported, "supported", false, true);
    GetStringField(userAgent, "user-agent", false, true);
    GetStringField(module, "module", false, true);
    if (module.empty())
        module = "OTHERS";
    return 0;
}

void CXMLCSubMsg::Result(CXML* output)
{
    if (!StartOutput(*this, output, "sub"))
        return;
    output->AddChildElem("id", id);
    output->ResetPos();
}

int CXMLCDeSubCribe::Parse(CXML* input)
{
    return ParseId(*this, input, id);
}

void CXMLCDeSubCribe::Result(CXML* output)
{
    if (!StartOutput(*this, output, "sub"))
        return;
    output->AddChildElem("ret", ret);
    output->ResetPos();
}

int CXMLCSubQuary::Parse(CXML* input)
{
    return ParseId(*this, input, id);
}

void CXMLCSubQuary::Result(CXML* output)
{
    if (!StartOutput(*this, output, "sub"))
        return;
    output->AddChildElem("state", state);
    output->ResetPos();
}

int CXMLCSubSystemSetting::Parse(CXML* input)
{
    // Both a missing document and a missing root fail here, stricter than the "sub" commands; a
    // missing work-dir still succeeds.
    if (EnterRoot(*this, input, "system-settings") != 1) {
        EW_LOG(0, "system-settings node not exist");
        return -1;
    }
    GetStringField(workDir, "work-dir", false, true);
    return 0;
}

int CXMLCEventwatchLogSwitch::Parse(CXML* input)
{
    if (EnterRoot(*this, input, "log") != 1) {
        EW_LOG(0, "Eventwatch::log node not exist");
        return -1;
    }
    // "TRUE" (any case) or "1" switches on; anything else, also nothing, switches off.
    std::string text;
    // This lookup must precede the attribute reads below, which name no element and take their
    // values from log-switch, the current one.
    GetStringField(text, "log-switch", false, true);
    m_switch = ParseBool(text, 0) == 1 ? 1 : 0;
    // Switching off is a success, and the attributes are then not read at all.
    if (!m_switch) {
        EW_LOG(2, "Eventwatch::Log is closed!");
        return 0;
    }
    std::string path;
    if (GetStringAttrib(path, "path", true)) {
        if (path.back() != '/')
            path += '/';
        logPath = path + "Eventwatch.log";
    }
    // The variable is shared by the four reads; testing each result first keeps an absent
    // attribute from taking the previous one's number.
    int value = 0;
    // The attribute counts in units of 1024 KB: max-size="5" gives 5120, the same as the default.
    if (GetIntAttrib(value, "max-size", true) && value > 0)
        maxSizeKB = value * 1024;
    if (GetIntAttrib(value, "file-count", true) && value > 0)
        m_ulFileCount = value;
    // Zero is a valid level, unlike a zero size or count; -1 remains the mark for "not given".
    if (GetIntAttrib(value, "level", true) && value >= 0)
        m_lLogLevel = value;
    if (GetIntAttrib(value, "pause", true) && (value == 0 || value == 1))
        pause = value;
    return 0;
}

void CXMLCSubSuccessRsp::Result(CXML* output)
{
    if (!StartOutput(*this, output, "sub"))
        return;
    // Fields are written unconditionally: an object left at its defaults yields id -1, an empty
    // state and code -1.
    output->AddChildElem("id", id);
    output->AddChildElem("state", state.c_str());
    output->AddChildElem("code", code);
    output->ResetPos();
}

void CXMLCSubNotity::Result(CXML* output)
{
    if (!StartOutput(*this, output, "sub"))
        return;
    output->AddChildElem("id", id);
    output->AddChildElem("event", event.c_str());
    // The last argument selects CDATA, so markup inside a NOTIFY body stays text and does not
    // become elements of this document.
    output->AddChildElem("msgbody", msgbody.c_str(), 1);
    output->AddChildElem("resource", resource.c_str());
    output->AddChildElem("content-type", contentType.c_str());
    output->ResetPos();
}

// As with the other creators, the caller owns the returned object and must check for null, which a
// failed allocation gives instead of an exception.
CXMLCSubSystemSetting* CXmlCEventwatchFactory::CreateSystemSetting()
{
    return new (std::nothrow) CXMLCSubSystemSetting;
}
CXMLCEventwatchLogSwitch* CXmlCEventwatchFactory::CreateLogSwitch()
{
    return new (std::nothrow) CXMLCEventwatchLogSwitch;
}
CXMLCSubSuccessRsp* CXmlCEventwatchFactory::CreateSubSuccessRsp()
{
    return new (std::nothrow) CXMLCSubSuccessRsp;
}
CXMLCSubQuary* CXmlCEventwatchFactory::CreateSubQuary()
{
    return new (std::nothrow) CXMLCSubQuary;
}
CXMLCSubMsg* CXmlCEventwatchFactory::CreateSubMsg()
{
    return new (std::nothrow) CXMLCSubMsg;
}
CXMLCSubNotity* CXmlCEventwatchFactory::CreateSubNotity()
{
    return new (std::nothrow) CXMLCSubNotity;
}
CXMLCDeSubCribe* CXmlCEventwatchFactory::CreateDeSubCribe()
{
    return new (std::nothrow) CXMLCDeSubCribe;
}

}  // namespace EVENTWATCH
