// The token refresh request and its answer. The request goes out with GET and an XML body.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QString>

class AASRefreshInfo : public XmlObj
{
public:
    qint16 timeOut = 30;  // seconds; not read by the worker
    QString userid;       // the system id
    QString token;        // the current token

    // Does nothing; true.
    bool parser(const char* text) override;
    // root with token, then userid; no XML declaration.
    QString coder() override;
    using XmlObj::coder;
};

class Msg_AAS2APP_Refresh : public XmlObj
{
public:
    qint32 ret = 0;  // -1 when the answer has no usable return code
    QString desc;
    QString token;  // the new token
    qint32 expiretime = 0;

    // Always true; return is -1 when the text is not XML, has no return element, or its return is
    // not a whole number (which would otherwise read as the success code 0).
    bool parser(const char* text) override;
};
