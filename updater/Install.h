// The start of a downloaded installer: the file must carry a valid Ed25519 signature (detached,
// the 64 raw bytes of "<installer>.sig") by the key in the PEM file that the updater's settings
// name. Only a file that passed is made executable and started: posix_spawn with argv = {path},
// no shell, the updater's environment, not waited for.
#pragma once

#include <sys/types.h>

#include <string>

// Verifies signature over the n bytes of data with the public key of the PEM file keyFile; false
// with *reason set when the key is missing, unreadable or not Ed25519, or the signature does not
// match.
bool VerifyDetachedSignature(const unsigned char* data, size_t n, const std::string& signature,
                             const std::string& keyFile, std::string* reason);

// Opens installer (never through a link; a regular file of this user), verifies it against the
// signature file beside it (installer + ".sig") and keyFile, makes it executable (0700) and starts
// it. True with *pid set when it was started; false with *reason set otherwise.
bool StartVerifiedInstaller(const std::string& installer, const std::string& keyFile, pid_t* pid,
                            std::string* reason);
