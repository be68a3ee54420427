/*
 * Turns the XML of the two avatar commands into parameter objects that hold everything a request
 * needs. Both parsers attach the document, read the common fields through AvatarRootFields and
 * then their own; the first failure is stored in m_result and returned, and Result later writes
 * that code into the output. One parser converts the caller's query, the other builds a query from
 * a picture file. The query stays in m_query until TakeQuery hands it over.
 */
#include "components/chatlink/externalim/AvatarParam.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/externalim/ExternalImCommon.h"
#include "platform/talkbase/Base64.h"
#include "xml/CXML.h"

#include <cstdio>

namespace IMCAVATAR {

namespace {

const buzz::StaticQName QN_PUBLISH_TYPE = {"", "type"};

// Finds and enters "imcavatar", then reads app-extend and to; 0 or the failure code.
int AvatarRootFields(ZVS_XMPP::CXMLObj* parser, CXML* input, CAvatarOperateParam* p)
{
    CXML* document = parser->InputXml();
    // The search starts from the top wherever the cursor was left; the field reads below then need
    // it inside imcavatar.
    document->ResetPos();
    if (!document->FindElem("imcavatar")) {
        CHATLINK_LOG_INPUT("parse xml error: not find element 'imcavatar' ", input);
        return ZVS_RET_BAD_INPUT;
    }
    document->IntoElem();
    // The return value is ignored because app-extend is optional, while a missing to fails the
    // parse.
    parser->GetStringField(p->m_appExtend, "app-extend", true, true);
    if (!parser->GetStringField(p->m_to, "to", true, true)) {
        CHATLINK_LOG_INPUT("parse xml error: not find element 'to' ", input);
        return ZVS_RET_BAD_INPUT;
    }
    return 0;
}

// The extension of the file name (after the last separator), without its dot; empty without one.
std::string ExtensionOf(const std::string& path)
{
    // Directories are cut off first so that a dot in a folder name does not count: /a.b/pic gives
    // an empty string, /a.b/pic.old.png gives png.
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

CAvatarOperateParam::CAvatarOperateParam() = default;
CAvatarOperateParam::~CAvatarOperateParam() = default;

int CXMLCAvatarGetFndAvatarParam::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    if (const int rc = AvatarRootFields(this, input, this))
        return m_result = rc;
    if (!GetStringField(m_avatarPath, "avatar-path", true, true)) {
        CHATLINK_LOG_INPUT("parse xml error: not find element 'avatar-path' ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    if (EXTERNALIM::PathIsAbsent(m_avatarPath))
        return m_result = 2112;
    if (!FindField("query", true)) {
        CHATLINK_LOG_INPUT("parse xml error: not find element 'query' ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    // The conversion starts at the document's current position, which FindField has just moved to
    // query.
    m_query.reset(CHATLINK::XmlElementFromSubDoc(*document));
    if (!m_query) {
        CHATLINK_LOG_INPUT("NULL == m_pXmlElem ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    return m_result = ZVS_RET_OK;
}

void CXMLCAvatarGetFndAvatarParam::Result(CXML* output)
{
    if (SetOutputXml(output))
        WriteCodeElement("imcavatar", m_result, "ret");
}

int CXMLCAvatarPublishParam::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    if (const int rc = AvatarRootFields(this, input, this))
        return m_result = rc;
    std::string path;
    if (!GetStringField(path, "avatar-path", true, true)) {
        CHATLINK_LOG_INPUT("", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    if (EXTERNALIM::PathIsAbsent(path))
        return m_result = 1202;
    // The type follows the file name, not the content: me.png gives image/png, and a name without
    // a dot gives image/ alone.
    const std::string type = "image/" + ExtensionOf(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return m_result = 1203;
    std::string bytes;
    char block[4096];
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof(block), file);
        bytes.append(block, n);
        // A short read means the end or an error, and ferror tells which after the loop. A file of
        // exactly 4096 bytes takes a second read that returns 0.
        if (n < sizeof(block))
            break;
    }
    // This has to come before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return m_result = 1204;
    // Both elements are built without a namespace; the service's Publish assigns the namespaces
    // before sending.
    m_query.reset(new buzz::XmlElement(buzz::QName(std::string(), "query")));
    buzz::XmlElement* data = new buzz::XmlElement(buzz::QName(std::string(), "data"));
    data->AddAttr(QN_PUBLISH_TYPE, type);
    data->SetBodyText(talk_base::Base64::Encode(bytes));
    m_query->AddElement(data);
    return m_result = ZVS_RET_OK;
}

void CXMLCAvatarPublishParam::Result(CXML* output)
{
    if (SetOutputXml(output))
        WriteCodeElement("imcavatar", m_result, "ret");
}

}  // namespace IMCAVATAR
