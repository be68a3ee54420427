// A file path split into folder, base name and extension ("/" separated). The folder keeps its
// trailing "/"; the extension keeps its leading ".".
#pragma once

#include <string>

namespace talk_base {

class Pathname
{
public:
    Pathname() = default;
    explicit Pathname(const std::string& pathname) { SetPathname(pathname); }
    Pathname(const std::string& folder, const std::string& filename);

    void clear();
    bool empty() const { return m_folder.empty() && m_basename.empty() && m_extension.empty(); }

    std::string pathname() const { return m_folder + m_basename + m_extension; }
    void SetPathname(const std::string& pathname);

    const std::string& folder() const { return m_folder; }
    // The last folder name (without "/"), empty for none.
    std::string folder_name() const;
    void SetFolder(const std::string& folder);
    void AppendFolder(const std::string& folder);

    const std::string& basename() const { return m_basename; }
    const std::string& extension() const { return m_extension; }
    std::string filename() const { return m_basename + m_extension; }
    void SetBasename(const std::string& basename) { m_basename = basename; }
    // ext with or without its leading "."; empty removes it.
    void SetExtension(const std::string& ext);
    void SetFilename(const std::string& filename);

private:
    std::string m_folder, m_basename, m_extension;
};

}  // namespace talk_base
