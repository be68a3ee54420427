/*
 * Forwards the media component's notifications to the application: each callback passes its
 * document to PostDataToAPP under its own event id and returns that call's result.
 * MediaManager::customEvent handles the same ids and chooses the report to parse by them.
 */
#include "client/api/MediaCallback.h"

#include "client/api/ApiLog.h"
#include "client/api/XmppApi.h"

namespace MEDIACALLBACK {

int RecvMediaPlayStatusNtfCallBack(const char*, int, CXML* document)
{
    API_TRACE("MEDIACALLBACK::RecvMediaPlayStatusNtfCallBack");
    return ::PostDataToAPP(MEDIA_EVENT_PLAY_STATUS, 1000, document);
}

int RecvMediaPlayFinishedNtfCallBack(const char*, int, CXML* document)
{
    API_TRACE("MEDIACALLBACK::RecvMediaPlayFinishedNtfCallBack");
    return ::PostDataToAPP(MEDIA_EVENT_PLAY_FINISHED, 1000, document);
}

// No trace is written here or in the two callbacks below, unlike for playback.
int RecvMediaRecordStatusNtfCallBack(const char*, int, CXML* document)
{
    return ::PostDataToAPP(MEDIA_EVENT_RECORD_STATUS, 1000, document);
}

int RecvMediaRecordFinishedNtfCallBack(const char*, int, CXML* document)
{
    return ::PostDataToAPP(MEDIA_EVENT_RECORD_FINISHED, 1000, document);
}

int RecvVideoPreviewStatusNtfCallBack(const char*, int, CXML* document)
{
    return ::PostDataToAPP(MEDIA_EVENT_PREVIEW_STATUS, 1000, document);
}

}  // namespace MEDIACALLBACK
