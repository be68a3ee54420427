// The registry as an ini store, in place of RegOpenKeyEx/RegQueryValueEx/RegSetValueEx. Every key is
// a section named after its root and path ("HKEY_CURRENT_USER\Software\Mirel"); its values are the
// section's entries. The store is one per-user file, $XDG_CONFIG_HOME/Mirel/registry.ini (folder
// made 0700), for all four roots. Key paths and value names compare without regard to ASCII case,
// as on the other platform. Keys exist only once created; writing into a missing key fails.
#pragma once

#include <string>

namespace win {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine, Users };

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" or "HKEY_USERS".
const char* RootKeyName(RootKey root);

class Registry
{
public:
    // Path of the store file.
    static std::string StorePath();

    // Points the store at another file (tests); an empty path restores the default.
    static void SetStorePath(const std::string& path);

    // True when the key `subKey` of `root` exists.
    static bool KeyExists(RootKey root, const std::string& subKey);

    // Creates the key (and nothing above it); true when it exists afterwards.
    static bool CreateKey(RootKey root, const std::string& subKey);

    // Reads the string value `name` of the key. False when the key or the value is missing.
    static bool ReadString(RootKey root, const std::string& subKey, const std::string& name,
                           std::string* value);

    // Writes the string value `name` into an existing key. False when the key is missing (it is
    // not created) or the store cannot be written.
    static bool WriteString(RootKey root, const std::string& subKey, const std::string& name,
                            const std::string& value);
};

}  // namespace win
