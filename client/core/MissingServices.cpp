#include "client/core/MissingServices.h"

#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QtGlobal>

#include <cstdlib>

void MissingServices(const char* interfaceName)
{
    RCS_LOG(0, "MissingServices", "%s: no services installed", interfaceName);
    qFatal("%s: no services installed", interfaceName);
    std::abort();
}
