// What answers the command object's signals until the session controller exists: no activity can
// be started (1003), device lists are empty, stop, pause, restore and seek find nothing running, and
// an accepted snapshot is reported failed by notification 4111.
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <cstdint>
#include <string>

namespace AVDECK {

class CMediaProcess;
class CMediaCapsParam;
class CMediaRecordParam;
class CMediaPlayParam;
class CMediaPreviewParam;

class CMediaStandIn : public sigslot::has_slots
{
public:
    // Connects to every signal of the command object.
    explicit CMediaStandIn(CMediaProcess* process);

private:
    void OnCaps(CMediaCapsParam* caps);
    void OnRecord(CMediaRecordParam* param);
    void OnPlay(CMediaPlayParam* param);
    void OnPreview(CMediaPreviewParam* param);
    void OnNothing();
    void OnSeek(uint32_t position);
    void OnSnapShoot(const std::string& path);
};

}  // namespace AVDECK
