// The texts of the login road: the user's reason for every login, XMPP and logout code, which codes
// end an automatic re-login, and the display texts of the presence codes.
#pragma once

#include <QtCore/QString>

// The reason shown for a failed login, an XMPP failure or a forced logout.
QString LoginErrorText(int code);
// Codes on which an automatic re-login is not tried again.
bool IsDefinitiveLoginError(int code);
// The display text of a presence code; empty for codes without one.
QString PresenceStatusText(int show);
// The support mailbox named in the text of a client fault (a setting of the installation).
QString SupportMailbox();
