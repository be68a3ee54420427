// Shell folders as XDG folders, in place of SHGetFolderPath. Paths have "/" separators and no
// trailing "/"; nothing is created.
#pragma once

#include <string>

namespace win {

enum class ShellFolder {
    Personal,         // the user's documents: XDG_DOCUMENTS_DIR, else ~/Documents
    Desktop,          // XDG_DESKTOP_DIR, else ~/Desktop
    CommonDocuments,  // the shared documents: XDG_PUBLICSHARE_DIR, else ~/Public
    AppData,          // per-user settings: $XDG_CONFIG_HOME, else ~/.config
    LocalAppData,     // per-user data: $XDG_DATA_HOME, else ~/.local/share
    Startup,          // programs started at log-in: <AppData>/autostart
};

// The folder of `folder` for the current user; empty when the user has no home folder.
std::string GetShellFolderPath(ShellFolder folder);

// The user's home folder ($HOME, else the password database); empty when unknown.
std::string HomeDirectory();

// The user's private runtime folder: $XDG_RUNTIME_DIR, else /tmp/mirel-<uid> (made 0700 when
// missing). Lock files live here.
std::string RuntimeDirectory();

}  // namespace win
