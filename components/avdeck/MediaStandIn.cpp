/*
 * Answers the signals of a CMediaProcess without starting any work. Answers leave by two routes:
 * slots that get a parameter object write result into it, while the snapshot slot, which gets only
 * a path, builds an XML result and sends it as a notification.
 */
#include "components/avdeck/MediaStandIn.h"

#include "components/avdeck/MediaProcess.h"
#include "xml/CXML.h"

namespace AVDECK {

// process must not be null; it is used only here and no pointer to it is kept. The has_slots base
// drops the connections when this object is destroyed.
CMediaStandIn::CMediaStandIn(CMediaProcess* process)
{
    process->SignalAudioCaps.connect(this, &CMediaStandIn::OnCaps);
    process->SignalVideoCaps.connect(this, &CMediaStandIn::OnCaps);
    process->SignalRecord.connect(this, &CMediaStandIn::OnRecord);
    process->SignalRecordStop.connect(this, &CMediaStandIn::OnNothing);
    process->SignalPlay.connect(this, &CMediaStandIn::OnPlay);
    process->SignalPlayPause.connect(this, &CMediaStandIn::OnNothing);
    process->SignalPlayRestore.connect(this, &CMediaStandIn::OnNothing);
    process->SignalPlayStop.connect(this, &CMediaStandIn::OnNothing);
    process->SignalPlaySeek.connect(this, &CMediaStandIn::OnSeek);
    process->SignalVideoPreview.connect(this, &CMediaStandIn::OnPreview);
    process->SignalVideoPreviewStop.connect(this, &CMediaStandIn::OnNothing);
    process->SignalVideoSetting.connect(this, &CMediaStandIn::OnNothing);
    process->SignalSnapShoot.connect(this, &CMediaStandIn::OnSnapShoot);
}

void CMediaStandIn::OnCaps(CMediaCapsParam* caps)
{
    // Only result is written, so nothing is added to what the caller already holds in caps.
    caps->result = 0;
}

void CMediaStandIn::OnRecord(CMediaRecordParam* param)
{
    param->result = kMediaNoMemory;
}

void CMediaStandIn::OnPlay(CMediaPlayParam* param)
{
    param->result = kMediaNoMemory;
}

void CMediaStandIn::OnPreview(CMediaPreviewParam* param)
{
    param->result = kMediaNoMemory;
}

void CMediaStandIn::OnNothing() {}

void CMediaStandIn::OnSeek(uint32_t) {}

void CMediaStandIn::OnSnapShoot(const std::string& path)
{
    CXML result;
    BuildSnapshotResult(result, path, kMediaNoMemory);
    SendMediaNotify(kNotifySnapshot, result);
}

}  // namespace AVDECK
