// The report records with which the media manager reads avdeck's notifications, which reach it as
// application events 0x7001 to 0x7005 with the notification document's text as payload
// (MediaCallback.h).
//
// A report is the root "media" with element texts: "file" a UTF-8 path, the rest ASCII decimals;
// its "type" is "1" for audio and "2" for video. Each reader looks for its elements one after the
// other, in the order avdeck writes them; an element that is absent (or out of that order) leaves its
// field as it was, and a number that does not parse reads as 0.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QString>

#include <string>

class CXML;

// The media manager's media code of a report's "type" text: "1" 2 (audio), "2" 3 (video), else 0.
int MediaTypeFromText(const std::string& text);

// Play progress (notification 4106): "file", "progress", "total", "level", "type". False without
// the root, or when total or progress stayed below 0.
class ReportMediaPlayStatus : public XmlObj
{
public:
    bool Parse(CXML* document);
    QString m_strFile;
    int m_type = 0;
    int m_progress = -1;
    int m_total = -1;
    int m_level = -1;
};

// Play finished (4107): "file", "type". True with the root.
class ReportMediaPlayFinish : public XmlObj
{
public:
    bool Parse(CXML* document);
    QString m_strFile;
    int m_type = 0;
};

// Record status (4101): "file", "type", "first-capture", "time-start". False without the root, or
// when both first-capture and the start time stayed below 0.
class ReportMediaRecordStatus : public XmlObj
{
public:
    bool Parse(CXML* document);
    QString m_strFile;
    int m_type = 0;
    int m_firstCapture = -1;
    int m_timeStart = -1;
};

// Record finished (4102): "file", "type", "time". True with the root.
class ReportMediaRecordFinish : public XmlObj
{
public:
    bool Parse(CXML* document);
    QString m_strFile;
    int m_time = -1;
    int m_type = 0;
};

// Preview status (4096): "type", "level" (read even when empty), "first-capture", "time-out".
// True with the root.
class ReportPreviewStatus : public XmlObj
{
public:
    bool Parse(CXML* document);
    int m_level = 0;
    int m_firstCapture = 0;
    int m_timeout = 0;
    int m_type = 0;
};
