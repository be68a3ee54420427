// Protection of remembered login passwords in the saved-account table.
//
// Two layers:
// - the account layer: AES-128 in CFB mode (full-block feedback) with a key made of the first 16
//   bytes of a key text (the account's login name), filled up with a fixed fill byte, and a fixed
//   initialisation vector; the cipher bytes are written as upper-case hexadecimal text. The fill byte
//   and the vector are settings of "conf/config.ini" ([StoredPasswordFill] StoredPasswordFill,
//   default "0"; [StoredPasswordIV] StoredPasswordIV, default "417259", filled up with zero bytes).
//   This layer alone hides nothing from someone who can read the table (the login name sits in the
//   same row), so
// - the installation layer wraps that text with AES-256-GCM under a random key of this installation,
//   kept in a file readable by the user only ("Public/DB/password.key" below the user data root). The
//   stored form is then "W1:" followed by the upper-case hexadecimal text of nonce, cipher text and
//   tag. A stored text without the prefix is an account-layer text of an earlier release and still
//   reads; the next save writes it in the wrapped form.
//
// Texts are byte strings (the callers pass the code-page bytes of their Qt texts). No input is
// refused; a wrong key text gives wrong bytes of the same length, never an error.
#pragma once

#include <string>

// The stored form of `password` protected with `keyText`. An empty password gives an empty text.
// When the installation key cannot be made or read, the account-layer text is returned.
std::string EncryptStoredPassword(const std::string& password, const std::string& keyText);
// The password of a stored form (wrapped or not). A wrapped text that does not open with this
// installation's key gives an empty password; so do "" and "0".
std::string DecryptStoredPassword(const std::string& stored, const std::string& keyText);

namespace StoredPassword {

// The account layer on its own.
std::string ProtectForAccount(const std::string& password, const std::string& keyText);
std::string RecoverForAccount(const std::string& protectedText, const std::string& keyText);
// True for a text in the wrapped form.
bool IsWrapped(const std::string& stored);
// Path of the installation key file.
std::string KeyFilePath();

}  // namespace StoredPassword
