// The check of a name a peer gives for a file the program keeps or reads below one of its own
// folders (a sticker, an emotion, a face, a received file or medium, a thumbnail, a head picture).
#pragma once

#include <QtCore/QString>

// The longest part (between two "/") of such a name.
constexpr int kMaxPeerNamePart = 128;

// Whether `name` stays inside the folder it is put below: one to `maxParts` parts joined by "/",
// each of 1 to kMaxPeerNamePart characters, none "." or ".." nor starting with a dot, and no
// backslash, colon, control, format (direction) or line-separator character anywhere. A name is
// checked where it comes in, before it is stored, and again where a stored one becomes a path.
bool IsSafePeerPathName(const QString& name, int maxParts = 1);
