/*
 * Builds the transports' proxy setting from the settings store.
 */
#include "client/services/AAS/StoredProxySetting.h"

#include "client/db/KovSetting.h"

TransportProxySetting ReadStoredProxySetting()
{
    const KovSetting* store = KovSetting::GetInstance();
    TransportProxySetting setting;
    setting.proxyType = store->GetProxyType();
    // For types other than 1 the proxy record is not read, and the remaining fields keep their
    // defaults.
    if (setting.proxyType != 1)
        return setting;
    ProxyInfo info;
    setting.recordReadable = store->GetProxyInfo(info);
    setting.server = ProxyInfoText(info.server);
    setting.port = info.port;
    setting.user = ProxyInfoText(info.userName);
    setting.password = ProxyInfoText(info.password);
    return setting;
}
