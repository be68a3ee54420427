// Names a benchmark's own servers the way a login answer names the operator's: the answer's server
// addresses go into the address map and the store of service addresses, as LoginManager puts them,
// so the download services' check that an address is on one of the operator's servers treats the
// benchmark's server as it treats a user's.
#pragma once

#include "client/core/UrlConfigMap.h"
#include "client/db/ServerAddressMap.h"

#include <QtCore/QMap>
#include <QtCore/QString>

namespace benchsupport {

inline void TakeLoginServers(const QMap<QString, QString>& serverinfo)
{
    UrlConfigMap::GetInstance().Replace(serverinfo);
    FillServerAddressMap(serverinfo);
}

}  // namespace benchsupport
