/*
 * Parses the log switch command into the inherited CLogSwitch fields and writes the outcome back;
 * Parse comes before Result, because m_result starts at 0 and would otherwise report success.
 */
#include "components/chatlink/LogSwitch.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "xml/CXML.h"

namespace CHATLINK {

int CXMLLogSwitch::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document)) {
        CHATLINK_LOG(LOG_ERROR, "input param is null");
        return m_result = -1;
    }
    // The search for "log" starts from the top, wherever an earlier reader left the position.
    document->ResetPos();
    if (!FindField("log", true)) {
        CHATLINK_LOG(LOG_ERROR, "log node not exist");
        return m_result = -1;
    }
    document->IntoElem();
    GetBoolField(m_switch, "log-switch", true, true);
    // Switching off needs no settings, so path, sizes and level keep their defaults.
    if (m_switch == 0)
        return m_result = 0;
    GetStringAttrib(m_path, "path", true);
    GetIntAttrib(m_maxSize, "max-size", true);
    GetIntAttrib(m_fileCount, "file-count", true);
    if (!GetIntAttrib(m_level, "level", true))
        m_level = 0;
    GetIntAttrib(m_pause, "pause", true);
    return m_result = 0;
}

void CXMLLogSwitch::Result(CXML* output)
{
    if (SetOutputXml(output))
        WriteCodeElement("log", m_result, "ret");
}

}  // namespace CHATLINK
