// How the address-book worker turns values from records and server data into URLs and file
// paths: every value in a query or a path segment is percent-encoded, a picture address is taken
// only as a path of the configured server, and a picture file only inside its folder.
#pragma once

#include <QtCore/QString>

namespace CABUrlRules {

// The value percent-encoded for a query or a path segment: letters, digits and "-._~" stay, every
// other byte of its UTF-8 form becomes %XX. Ordinary ids and numbers are unchanged.
QString Encoded(const QString& value);

// Joins the base URL and a server path ("/..." with an optional query). False when the path is not
// one: it must start with a single "/", hold no blank, control character or "\", and the joined URL
// must keep the base's scheme, host and port and carry no user part. *url is set on success.
bool JoinServerPath(const QString& base, const QString& path, QString* url);

// True when `path` names a file directly inside `folder` (no ".." or folder of its own).
bool IsFileInFolder(const QString& folder, const QString& path);

}  // namespace CABUrlRules
