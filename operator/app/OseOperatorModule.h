// The feed-and-settings server in the operator program: a module on the upload server's listener
// (both answer on the login answer's "rifurl"), with each account's settings and black list kept in
// the operator's database (an earlier data folder's "ose" folder is taken over).
#pragma once

#include "operator/app/OperatorServer.h"
#include "operator/ose/OseServer.h"
#include "operator/upload/UploadServer.h"

namespace mireloperator {

// Opens the server on the operator's database and hands the server's paths of the upload listener
// to it; call before the upload server starts.
bool InstallOseModule(mirelpeers::UploadServer& upload, mirelpeers::OseServer& ose,
                      const OperatorContext& context);

}  // namespace mireloperator
