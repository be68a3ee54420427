/*
 * Holds the component log pointer, which starts out null.
 */
#include "components/avdeck/MediaLog.h"

namespace AVDECK {

LogOne* g_mediaLog = nullptr;

}  // namespace AVDECK
