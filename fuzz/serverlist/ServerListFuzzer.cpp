// The input is split at its zero bytes into the values of the login answer's server keys, in the
// order of the key list (missing values leave their keys out of the answer). The answer fills the
// server address map and the server lists; every getter and every list entry is read back.
#include "client/api/XQServer.h"
#include "client/api/XQServerManager.h"
#include "client/db/ServerAddressMap.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const kKeys[] = {"xmppaddr",  "boshurl",           "tnllist",       "tnluser",
                             "tnlpwd",    "cabgroupurl",       "portalurl",     "sorvelurl",
                             "rifurl",    "emailurl",          "emailpcweburl", "mbportalurl",
                             "mbplaturl", "popup_mini_window", "cabsyncmlurl"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> values =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)).split('\0');
    QMap<QString, QString> answer;
    for (int i = 0; i < values.size() && i < static_cast<int>(sizeof kKeys / sizeof kKeys[0]); ++i)
        answer.insert(QLatin1String(kKeys[i]), QString::fromUtf8(values.at(i)));

    ResetServerAddressMap();
    FillServerAddressMap(answer);
    std::string host, port;
    size_t total = GetServerXmppAddr(host, port).size() + host.size() + port.size();
    total += GetServerBoshUrl().size() + GetServerTnlList().size() + GetServerTnlUser().size() +
             GetServerTnlPwd().size() + GetServerCabGroupUrl().size() + GetServerPortalUrl().size() +
             GetServerSorvelUrl().size() + GetServerRifUrl().size() + GetServerEmailUrl().size() +
             GetServerEmailPcWebUrl().size() + GetServerMbPortalUrl().size() + GetServerMbPlatUrl().size();
    total += static_cast<size_t>(GetServerPopupMiniWindow() & 1);

    XQServerManager* holder = XQServerManager::GetInstance();
    holder->CreateServers(answer);
    for (const XQServer* server : {static_cast<const XQServer*>(holder->GetXmppServer()),
                                   static_cast<const XQServer*>(holder->GetBoshServer())}) {
        for (int i = -1; i <= server->GetCount(); ++i) {
            const XQServerAddress address = server->GetAddress(i);
            total += static_cast<size_t>(address.host.size() + address.port.size() + address.IsValid());
        }
    }
    XQServerManager::DestroyInstance();
    return total == static_cast<size_t>(-1);
}
