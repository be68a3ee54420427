#include "client/logic/voip/VoipEventDocument.h"

#include "xml/CXML.h"

namespace RcsVoIP {

std::string BuildVoipEventDocument(const std::string& type, int sessionId, const std::string& remoteId,
                                   int role, int netQuality, int errorCode)
{
    if (type.empty())
        return std::string();
    CXML doc;
    doc.AddElem("rcs-voip");
    doc.AddChildElem("event");
    doc.AddChildAttrib("type", type.c_str());
    doc.IntoElem();
    doc.AddChildElem("session-id", sessionId);
    doc.AddChildElem("remote-id", remoteId.c_str());
    doc.AddChildElem("role", role);
    if (type == "netquality")
        doc.AddChildElem("net-quality", netQuality);
    else if (type == "error")
        doc.AddChildElem("error-code", errorCode);
    doc.OutOfElem();
    return doc.GetDoc();
}

}  // namespace RcsVoIP
