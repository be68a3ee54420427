/*
 * Splits a path at its last "/" and the file name at its last ".", storing three parts that give
 * the path again when joined. The setters add the folder's closing "/" and the extension's leading
 * "." where absent, which folder_name and pathname count on.
 */
#include "platform/talkbase/Pathname.h"

namespace talk_base {

Pathname::Pathname(const std::string& folder, const std::string& filename)
{
    SetFolder(folder);
    SetFilename(filename);
}

void Pathname::clear()
{
    m_folder.clear();
    m_basename.clear();
    m_extension.clear();
}

void Pathname::SetPathname(const std::string& pathname)
{
    const size_t slash = pathname.rfind('/');
    if (slash == std::string::npos) {
        m_folder.clear();
        SetFilename(pathname);
    } else {
        m_folder = pathname.substr(0, slash + 1);
        SetFilename(pathname.substr(slash + 1));
    }
}

// For "a/b/", end is 3 and start is 1, giving "b". For "a/" no earlier slash exists, so the text
// from 0 up to end, "a", is returned. A lone "/" has no name.
std::string Pathname::folder_name() const
{
    if (m_folder.size() < 2)
        return std::string();
    const size_t end = m_folder.size() - 1;  // the trailing "/"
    const size_t start = m_folder.rfind('/', end - 1);
    return m_folder.substr(start == std::string::npos ? 0 : start + 1,
                           start == std::string::npos ? end : end - start - 1);
}

void Pathname::SetFolder(const std::string& folder)
{
    m_folder = folder;
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
}

void Pathname::AppendFolder(const std::string& folder)
{
    // Joins without a separator because a stored folder already ends in one: "a/" and "b" become
    // "a/b/".
    m_folder += folder;
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
}

void Pathname::SetExtension(const std::string& ext)
{
    if (ext.empty() || ext[0] == '.')
        m_extension = ext;
    else
        m_extension = "." + ext;
}

void Pathname::SetFilename(const std::string& filename)
{
    const size_t dot = filename.rfind('.');
    // A leading dot (".profile") names the file, it does not start an extension.
    if (dot == std::string::npos || dot == 0) {
        m_basename = filename;
        m_extension.clear();
    } else {
        // "a.tar.gz" splits into "a.tar" and ".gz".
        m_basename = filename.substr(0, dot);
        m_extension = filename.substr(dot);
    }
}

}  // namespace talk_base
