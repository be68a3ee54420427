// The command object of avdeck, the media component. No media engine stands behind it yet: the
// commands read and check their documents as the component does, and every activity they would
// start fails as an object that cannot be created (1003); device lists are empty, stop, pause and
// seek commands find nothing running, and a snapshot is reported failed by notification 4111.
#pragma once

#include "components/CXMLObj.h"
#include "components/CZVSObject.h"

class CXML;

namespace AVDECK {

class CMediaProcess : public CZVSObject, public ZVS_XMPP::CXMLObj
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    int QueryAudioCaps(CXML* input, CXML* output);
    int QueryVideoCaps(CXML* input, CXML* output);
    int Record(CXML* input, CXML* output);
    int RecordStop(CXML* input, CXML* output);
    int Play(CXML* input, CXML* output);
    int PlayPause(CXML* input, CXML* output);
    int PlayRestore(CXML* input, CXML* output);
    int PlayStop(CXML* input, CXML* output);
    int PlaySeek(CXML* input, CXML* output);
    int VideoPreview(CXML* input, CXML* output);
    int VideoPreviewStop(CXML* input, CXML* output);
    int VideoAdvancedSetting(CXML* input, CXML* output);
    int SnapShoot(CXML* input, CXML* output);

private:
    // <media><ret>code</ret></media> when an output document is given; returns 0.
    int Answer(CXML* output, int code);
    // The caps answer with both device lists empty.
    int EmptyCaps(CXML* output);
    // 1001 without document, 1002 without <media> or without a required child, else 0. `required`
    // names children of <media> that must have text; `group`, when present, must hold `groupRequired`.
    int ReadDocument(CXML* input, const char* required, const char* group, const char* groupRequired);
};

}  // namespace AVDECK
