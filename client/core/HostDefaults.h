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
// Address-book server (port 3040).
inline constexpr char kAddressBookServer[] = "http://cab.norvane.example:3040";
// Version server (port 8080).
inline constexpr char kVersionServer[] = "http://ous.norvane.example:8080";

}  // namespace HostDefaults
