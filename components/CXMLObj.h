// Bases of the parameter parsers: typed access to the fields of a command's input document and the
// answer written into its output document. A command's parser class derives from the command's
// plain parameter class and from ZVS_XMPP::CXMLObj and adds Parse (input) and Result (output).
//
// The documents are never owned: the caller of the command owns both.
#pragma once

#include <string>

class CXML;

// ParseBool: "TRUE" in any letter case or "1" gives 1, "FALSE" in any letter case gives 0, anything
// else gives `defaultValue`. Only a to z are upper-cased.
int ParseBool(const std::string& text, int defaultValue);

namespace ZVS_XMPP {

// Abstract base of every parameter parser.
class CParserObj
{
public:
    virtual ~CParserObj() = default;
    virtual bool SetInputXml(CXML* document) = 0;
    virtual bool SetOutputXml(CXML* document) = 0;
    virtual bool FindField(const char* name, bool reset) = 0;
    virtual bool GetIntField(int& out, const char* name, bool mustHaveText, bool reset) = 0;
    virtual bool GetStringField(std::string& out, const char* name, bool mustHaveText, bool reset) = 0;
    virtual bool GetBoolField(int& out, const char* name, bool mustHaveText, bool reset) = 0;
    virtual bool GetIntAttrib(int& out, const char* name, bool mustHaveText) = 0;
    virtual bool GetStringAttrib(std::string& out, const char* name, bool mustHaveText) = 0;
    virtual bool GetBoolAttrib(int& out, const char* name, bool mustHaveText) = 0;
    virtual bool WriteCodeElement(const char* rootName, int code, const char* childName) = 0;
};

class CXMLObj : public CParserObj
{
public:
    // Keeps the document (null: false).
    bool SetInputXml(CXML* document) override;
    bool SetOutputXml(CXML* document) override;
    // False without input; with `reset` the search starts again at the first element of the current
    // level (ResetMainPos); then FindElem(name).
    bool FindField(const char* name, bool reset) override;
    // As FindField, then the element's text: through atol, as it stands, or through ParseBool with
    // default 0. False when the element is missing, or when `mustHaveText` is set and the text is
    // empty; an empty text of an optional field leaves `out` as it was.
    bool GetIntField(int& out, const char* name, bool mustHaveText, bool reset) override;
    bool GetStringField(std::string& out, const char* name, bool mustHaveText, bool reset) override;
    bool GetBoolField(int& out, const char* name, bool mustHaveText, bool reset) override;
    // An attribute of the current element, no search: false when it is missing, or empty while
    // `mustHaveText` is set (then `out` is unchanged).
    bool GetIntAttrib(int& out, const char* name, bool mustHaveText) override;
    bool GetStringAttrib(std::string& out, const char* name, bool mustHaveText) override;
    bool GetBoolAttrib(int& out, const char* name, bool mustHaveText) override;
    // <rootName><childName>code</childName></rootName> into the output document; false without
    // output document or with an empty name.
    bool WriteCodeElement(const char* rootName, int code, const char* childName) override;
    // SetInputXml / SetOutputXml; on success `*attached` receives the document.
    virtual bool AttachInput(CXML* document, CXML** attached);
    virtual bool AttachOutput(CXML* document, CXML** attached);

    CXML* InputXml() const { return m_input; }
    CXML* OutputXml() const { return m_output; }

protected:
    CXML* m_input = nullptr;
    CXML* m_output = nullptr;

private:
    // The text of the field `name` (see FindField); false when it is missing or must have text.
    bool FieldText(std::string& text, const char* name, bool mustHaveText, bool reset);
    bool AttribText(std::string& text, const char* name, bool mustHaveText);
};

}  // namespace ZVS_XMPP

// The SIP components use the same classes under their plain names.
using CParserObj = ZVS_XMPP::CParserObj;
using CXMLObj = ZVS_XMPP::CXMLObj;
