// The feed-and-settings server in the operator program: a module on the upload server's listener
// (both answer on the login answer's "rifurl"), with each account's settings and black list kept in
// the data folder's "ose" folder.
#pragma once

#include "operator/ose/OseServer.h"
#include "operator/upload/UploadServer.h"

namespace mireloperator {

// Opens the state folder and hands the server's paths of the upload listener to it; call before
// the upload server starts. False when the folder cannot be made.
bool InstallOseModule(mirelpeers::UploadServer& upload, mirelpeers::OseServer& ose, const QString& dataDir);

}  // namespace mireloperator
