// The proxy choice of the settings store as the HTTP transports read it: the login manager installs
// ReadStoredProxySetting as the transports' proxy reader, so every transport built afterwards, on
// whichever worker thread, applies the network dialog's stored setting.
#pragma once

#include "client/services/AAS/XMLHttpTransport.h"

// `ProxyType` and the proxy record of the program's settings store (system scope), the password
// opened from its protected form. Safe to call from any thread.
TransportProxySetting ReadStoredProxySetting();
