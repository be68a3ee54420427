// The callbacks of the media component's notifications: the progress and end of a playback, the
// status and end of a recording and the status of a video preview become application events 0x7001
// to 0x7005 (sequence id 1000, the document's text as payload) for the media manager. They run on
// the component's notifying thread.
#pragma once

class CXML;

enum {
    MEDIA_EVENT_PLAY_STATUS = 0x7001,
    MEDIA_EVENT_PLAY_FINISHED = 0x7002,
    MEDIA_EVENT_RECORD_STATUS = 0x7003,
    MEDIA_EVENT_RECORD_FINISHED = 0x7004,
    MEDIA_EVENT_PREVIEW_STATUS = 0x7005,
};

namespace MEDIACALLBACK {

int RecvMediaPlayStatusNtfCallBack(const char* componentId, int notifyId, CXML* document);      // 4106
int RecvMediaPlayFinishedNtfCallBack(const char* componentId, int notifyId, CXML* document);    // 4107
int RecvMediaRecordStatusNtfCallBack(const char* componentId, int notifyId, CXML* document);    // 4101
int RecvMediaRecordFinishedNtfCallBack(const char* componentId, int notifyId, CXML* document);  // 4102
int RecvVideoPreviewStatusNtfCallBack(const char* componentId, int notifyId, CXML* document);   // 4096

}  // namespace MEDIACALLBACK
