// What the three external-IM services share: their request task (one iq, its outcome reported
// with the command's parameter object, which the task owns), the result notification document,
// the answer to a push, the namespace given to a caller's query, and the picture files written
// into a folder that the caller names.
#pragma once

#include "components/chatlink/engine/CommonIqTask.h"
#include "platform/talkbase/Sigslot.h"

#include <memory>
#include <string>

class CXML;

namespace buzz {
class XmlElement;
}

namespace EXTERNALIM {

// The request task of the services: an iq of `verb` to `to` carrying `query`.
template <typename Param>
class COutTask : public buzz::CommonIqTask
{
public:
    COutTask(buzz::XmppTaskParentInterface* parent, const std::string& verb, const std::string& to,
             buzz::XmlElement* query, Param* parameters)
        : buzz::CommonIqTask(parent, verb, buzz::Jid(to), query), m_parameters(parameters)
    {
    }

    // (outcome kind, parameters, answer stanza or null)
    sigslot::signal3<int, Param*, const buzz::XmlElement*> SignalResult;

protected:
    void HandleResult(int kind, const buzz::XmlElement* stanza) override
    {
        SignalResult(kind, m_parameters.get(), stanza);
    }

private:
    std::unique_ptr<Param> m_parameters;
};

// The result notification document: root `root` with "from", "error-code", "error-reason" (when
// not empty), "app-extend" (when not empty) and, for a result answer, the answer's first child
// whose local name is "query", whole. A non-zero `replacedCode` stands in for the error code of a
// result answer. The document is left positioned on the root.
void BuildResultDocument(const char* root, int kind, const buzz::XmlElement* stanza,
                         const std::string& requestTo, const std::string& appExtend, int replacedCode,
                         CXML* document);

// Appends `markup` as the last child of the root of a document built above.
void AppendToRoot(CXML* document, const std::string& markup);

// The push document: root `root` with "from" and the pushed element, whole.
void BuildPushDocument(const char* root, const std::string& from, const buzz::XmlElement* pushed,
                       CXML* document);

// Gives a caller's query the request's namespace: its name moves into `ns` and its own
// declaration becomes `ns` (one declaration, whatever the caller wrote).
void GiveNamespace(buzz::XmlElement* query, const std::string& ns);

// The file name of a picture: `name` and the picture type with its first six characters replaced
// by one "." (image/png gives .png), each with / \ : * " ? < > | replaced by _.
std::string PictureFileName(const std::string& name, const std::string& type);

// Writes `bytes` into the file `fileName` inside `folder` (created or truncated), never following
// a link and never leaving the folder: an empty name, ".", ".." or a name with a separator or
// longer than 255 bytes is refused. `fullPath` receives folder, "/" and the name. On a failed write
// the file is removed when `removeOnWriteError` is set. False on failure, with errno in `error`.
bool WritePictureFile(const std::string& folder, const std::string& fileName, const std::string& bytes,
                      bool removeOnWriteError, std::string* fullPath, int* error, bool* openFailed);

// Whether the file system reports the path as absent (no such file or folder).
bool PathIsAbsent(const std::string& path);

// The first child element of `element` whose local name is `localName`, any namespace.
const buzz::XmlElement* FirstByLocalName(const buzz::XmlElement* element, const char* localName);
buzz::XmlElement* FirstByLocalName(buzz::XmlElement* element, const char* localName);

}  // namespace EXTERNALIM
