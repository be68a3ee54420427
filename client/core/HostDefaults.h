// Server names and addresses the installation falls back to when neither "conf/config.ini" nor the
// login answer names them. One place to set them for an operator; the forms around them (the "@"
// and "group." prefixes, the "/msisdn" resource, ports, paths and queries) are fixed by the callers.
#pragma once

namespace HostDefaults {

// The operator's IM domain.
inline constexpr char kImDomain[] = "im.norvane.example";
// Resource name of the PC client in its XMPP address.
inline constexpr char kPcResource[] = "Mirel";
// The operator's web portal.
inline constexpr char kOperatorPortal[] = "http://www.norvane.example";
// Web address of the IM domain.
inline constexpr char kImHomepage[] = "http://im.norvane.example";
// Server of the companion window's page (port 8080).
inline constexpr char kMiniPageServer[] = "http://pweb.norvane.example:8080";
// Authentication server (port 44010).
inline constexpr char kAuthServer[] = "http://aas.norvane.example:44010";
// Map service of location messages.
inline constexpr char kMapServer[] = "http://maps.norvane.example";
// Mail server of the unread-mail count (port 8806).
inline constexpr char kMailServer[] = "http://mail.norvane.example:8806";
// Version server (port 8080).
inline constexpr char kVersionServer[] = "http://ous.norvane.example:8080";
// XMPP server host when the login answer names none (port 5222).
inline constexpr char kXmppServerHost[] = "xmpp.norvane.example";
// Host of the group, portal and feed-and-settings services when the login answer names none.
inline constexpr char kServiceHost[] = "svc.norvane.example";

}  // namespace HostDefaults
