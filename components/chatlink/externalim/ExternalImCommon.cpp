/*
 * Builds the XML documents in which the external-IM services report results and pushes, and stores
 * received pictures on disk. BuildResultDocument and BuildPushDocument discard what the document
 * held and start a new root, which AppendToRoot can extend afterwards. For pictures,
 * PictureFileName makes a file name from a name and a type, and WritePictureFile writes the bytes
 * under such a name inside one folder.
 */
#include "components/chatlink/externalim/ExternalImCommon.h"

#include "components/ZvsText.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "xml/CXML.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace EXTERNALIM {

void BuildResultDocument(const char* root, int kind, const buzz::XmlElement* stanza,
                         const std::string& requestTo, const std::string& appExtend, int replacedCode,
                         CXML* document)
{
    const CHATLINK::RequestOutcome outcome =
        CHATLINK::OutcomeOf(kind, stanza, requestTo, CHATLINK::OUTCOME_CONNECTOR);
    document->SetDoc(nullptr);
    document->AddElem(root);
    document->AddChildElem("from", outcome.from.c_str());
    // The replacement applies to kind 0 only, so a failed request keeps its own code: kind 0 with
    // 2112 reports 2112, kind 0 with 0 reports the outcome's code.
    document->AddChildElem("error-code", kind == 0 && replacedCode != 0 ? replacedCode : outcome.errorCode);
    if (!outcome.errorReason.empty())
        document->AddChildElem("error-reason", outcome.errorReason.c_str());
    if (!appExtend.empty())
        document->AddChildElem("app-extend", appExtend.c_str());
    if (kind == 0 && stanza) {
        if (const buzz::XmlElement* query = FirstByLocalName(stanza, "query"))
            document->AddChildSubDoc(query->Str().c_str());
    }
}

void AppendToRoot(CXML* document, const std::string& markup)
{
    document->ResetPos();
    document->FindElem();
    document->IntoElem();
    // Stepping over the children until none is left makes AddSubDoc insert behind the last one;
    // OutOfElem then goes back up to the root.
    while (document->FindElem()) {
    }
    document->AddSubDoc(markup.c_str());
    document->OutOfElem();
}

void BuildPushDocument(const char* root, const std::string& from, const buzz::XmlElement* pushed,
                       CXML* document)
{
    document->SetDoc(nullptr);
    document->AddElem(root);
    document->AddChildElem("from", from.c_str());
    if (pushed)
        document->AddChildSubDoc(pushed->Str().c_str());
}

void GiveNamespace(buzz::XmlElement* query, const std::string& ns)
{
    // The name and the xmlns attribute change together so that they agree. Child elements keep
    // their names.
    query->SetName(buzz::QName(ns, query->Name().LocalPart()));
    query->SetAttr(buzz::QN_XMLNS, ns);
}

std::string PictureFileName(const std::string& name, const std::string& type)
{
    std::string base = name;
    ToSafeFileName(base);
    std::string extension = type;
    // The count is clamped to the string's length, so a type shorter than six characters, even an
    // empty one, gives a lone dot.
    extension.replace(0, 6, ".");
    ToSafeFileName(extension);
    return base + extension;
}

bool WritePictureFile(const std::string& folder, const std::string& fileName, const std::string& bytes,
                      bool removeOnWriteError, std::string* fullPath, int* error, bool* openFailed)
{
    *error = 0;
    *openFailed = true;
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += fileName;
    *fullPath = path;
    // The name must be a single path component: a slash would lead into another directory, and an
    // embedded NUL would cut the name short in the system call. fullPath is already filled in when
    // a name is refused.
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.size() > 255 ||
        fileName.find('/') != std::string::npos || fileName.find('\0') != std::string::npos) {
        *error = EINVAL;
        return false;
    }
    // The file is created and removed relative to this descriptor, so both steps act on the same
    // directory even if the folder is renamed in between.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        *error = errno;
        return false;
    }
    // With O_NOFOLLOW a symbolic link under this name makes the open fail instead of having its
    // target truncated.
    const int fd =
        ::openat(dir, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = errno;
        ::close(dir);
        return false;
    }
    *openFailed = false;
    size_t written = 0;
    while (written < bytes.size()) {
        // write may accept fewer bytes than asked, so each round continues at written. An
        // interrupted call is repeated, and a return of 0, which sets no errno, is reported as
        // EIO.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            ::close(fd);
            if (removeOnWriteError)
                ::unlinkat(dir, fileName.c_str(), 0);
            ::close(dir);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // close can report a write error that was delayed until now, so its failure counts as a failed
    // write.
    const bool closed = ::close(fd) == 0;
    if (!closed) {
        *error = errno;
        if (removeOnWriteError)
            ::unlinkat(dir, fileName.c_str(), 0);
    }
    ::close(dir);
    return closed;
}

bool PathIsAbsent(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return false;
    // Other errors, such as a denied search permission, do not count as absent; the caller goes on
    // and meets them when it opens the path.
    return errno == ENOENT || errno == ENOTDIR;
}

const buzz::XmlElement* FirstByLocalName(const buzz::XmlElement* element, const char* localName)
{
    for (const buzz::XmlElement* child = element->FirstElement(); child; child = child->NextElement()) {
        if (child->Name().LocalPart() == localName)
            return child;
    }
    return nullptr;
}

buzz::XmlElement* FirstByLocalName(buzz::XmlElement* element, const char* localName)
{
    for (buzz::XmlElement* child = element->FirstElement(); child; child = child->NextElement()) {
        if (child->Name().LocalPart() == localName)
            return child;
    }
    return nullptr;
}

}  // namespace EXTERNALIM
