#include "components/CXMLObj.h"

#include "xml/CXML.h"

#include <cstdlib>

namespace {

std::string UpperAscii(const std::string& text)
{
    std::string result(text);
    for (char& ch : result) {
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    }
    return result;
}

}  // namespace

int ParseBool(const std::string& text, int defaultValue)
{
    const std::string upper = UpperAscii(text);
    if (upper == "TRUE" || text == "1")
        return 1;
    if (upper == "FALSE")
        return 0;
    return defaultValue;
}

namespace ZVS_XMPP {

bool CXMLObj::SetInputXml(CXML* document)
{
    if (!document)
        return false;
    m_input = document;
    return true;
}

bool CXMLObj::SetOutputXml(CXML* document)
{
    if (!document)
        return false;
    m_output = document;
    return true;
}

bool CXMLObj::FindField(const char* name, bool reset)
{
    if (!m_input)
        return false;
    if (reset)
        m_input->ResetMainPos();
    return m_input->FindElem(name) != 0;
}

bool CXMLObj::FieldText(std::string& text, const char* name, bool mustHaveText, bool reset)
{
    if (!FindField(name, reset))
        return false;
    text = m_input->GetData();
    return !(mustHaveText && text.empty());
}

bool CXMLObj::AttribText(std::string& text, const char* name, bool mustHaveText)
{
    if (!m_input || !m_input->FindAttrib(name))
        return false;
    text = m_input->GetAttrib(name);
    return !(mustHaveText && text.empty());
}

bool CXMLObj::GetIntField(int& out, const char* name, bool mustHaveText, bool reset)
{
    std::string text;
    if (!FieldText(text, name, mustHaveText, reset))
        return false;
    if (!text.empty())
        out = static_cast<int>(std::atol(text.c_str()));
    return true;
}

bool CXMLObj::GetStringField(std::string& out, const char* name, bool mustHaveText, bool reset)
{
    std::string text;
    if (!FieldText(text, name, mustHaveText, reset))
        return false;
    if (!text.empty())
        out = text;
    return true;
}

bool CXMLObj::GetBoolField(int& out, const char* name, bool mustHaveText, bool reset)
{
    std::string text;
    if (!FieldText(text, name, mustHaveText, reset))
        return false;
    if (!text.empty())
        out = ParseBool(text, 0);
    return true;
}

bool CXMLObj::GetIntAttrib(int& out, const char* name, bool mustHaveText)
{
    std::string text;
    if (!AttribText(text, name, mustHaveText))
        return false;
    if (!text.empty())
        out = static_cast<int>(std::atol(text.c_str()));
    return true;
}

bool CXMLObj::GetStringAttrib(std::string& out, const char* name, bool mustHaveText)
{
    std::string text;
    if (!AttribText(text, name, mustHaveText))
        return false;
    if (!text.empty())
        out = text;
    return true;
}

bool CXMLObj::GetBoolAttrib(int& out, const char* name, bool mustHaveText)
{
    std::string text;
    if (!AttribText(text, name, mustHaveText))
        return false;
    if (!text.empty())
        out = ParseBool(text, 0);
    return true;
}

bool CXMLObj::WriteCodeElement(const char* rootName, int code, const char* childName)
{
    if (!m_output || !rootName || !*rootName || !childName || !*childName)
        return false;
    m_output->AddElem(rootName);
    m_output->AddChildElem(childName, code);
    return true;
}

bool CXMLObj::AttachInput(CXML* document, CXML** attached)
{
    if (!SetInputXml(document))
        return false;
    if (attached)
        *attached = document;
    return true;
}

bool CXMLObj::AttachOutput(CXML* document, CXML** attached)
{
    if (!SetOutputXml(document))
        return false;
    if (attached)
        *attached = document;
    return true;
}

}  // namespace ZVS_XMPP
