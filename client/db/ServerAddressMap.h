// The server address map: the addresses of the operator's servers that the authentication server's
// login answer names (its "serverinfo" elements), kept for the rest of the run in one process-wide
// map from key to text. The login manager fills it at each login answer; the clients that need an
// address ask a getter, which answers a built-in default when no answer named the key and brings
// the text into the form its caller expects.
//
// The map only grows: a fill adds or replaces the keys it carries, nothing removes one, so a key a
// later answer lacks keeps the earlier answer's value (logout does not clear it either). Keys are
// case-sensitive. The getters read the map at each call and cache nothing; the map has its own lock,
// so the upload tasks on pool threads may read it while the GUI thread fills it at a new login.
//
// Getter results are 8-bit texts (GB18030 bytes). No getter fails.
//
// Defaults of the installation, each in a section of its own name in "conf/config.ini" (the file's
// value wins; the built-in value stands when the file or key is missing):
// - `DefaultXmppHost`: the XMPP server host (with port "5222");
// - `DefaultServiceHost`: the host of the group (3040), portal (8080) and rif (5842) addresses;
// - `TnlDefault`: the tunnel user and password, "83605".
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>

// Copies the keys of the table below from `answer` (an empty value is copied too); an empty answer
// changes nothing. A non-empty `PortalURL` in "conf/config.ini" replaces the answer's "portalurl"
// (only when the answer carries that key).
//   xmppaddr tnllist tnluser tnlpwd cabsyncmlurl cabgroupurl portalurl sorvelurl rifurl boshurl
//   emailurl emailpcweburl mbportalurl mbplaturl popup_mini_window
void FillServerAddressMap(QMap<QString, QString> answer);
// Forgets every entry (a process that starts over, and tests).
void ResetServerAddressMap();

// The first XMPP address without "http://" and one trailing "/". When it is not empty and holds a
// ":", `host` gets the text before the first ":" and `port` the rest; otherwise both stay as passed.
std::string GetServerXmppAddr(std::string& host, std::string& port);
// The first BOSH address, formed like the XMPP address (the caller splits host and port).
std::string GetServerBoshUrl();
// Stored texts unchanged.
std::string GetServerTnlList();
std::string GetServerTnlUser();
std::string GetServerTnlPwd();
// One trailing "/" removed.
std::string GetServerCabGroupUrl();
std::string GetServerSorvelUrl();
// "/" appended unless the text is empty, is "null" in any letter case or ends with "/".
std::string GetServerPortalUrl();
std::string GetServerRifUrl();
std::string GetServerMbPortalUrl();
std::string GetServerMbPlatUrl();
// An empty or "null" value is replaced by the setting of the same name in "conf/config.ini"
// (default: the mail server on port 8806); then "/" is ensured (an empty text becomes "/").
std::string GetServerEmailUrl();
std::string GetServerEmailPcWebUrl();
// The value (default "0") read as C's atoi reads it.
int GetServerPopupMiniWindow();

// The steps shared by the XMPP and BOSH address texts: every "http://" removed, one trailing "/"
// dropped, and the text split at "," (empty pieces kept).
QStringList SplitServerAddressText(QString text);

// The installation's defaults (see above).
QString GetDefaultXmppHost();
QString GetDefaultServiceHost();
QString GetTunnelDefault();
// "%1:%2" filled with the default XMPP host and "5222", and with "bosh" and "bosh".
QString DefaultXmppAddressText();
QString DefaultBoshAddressText();
