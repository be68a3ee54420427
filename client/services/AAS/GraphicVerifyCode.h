// The verification picture request (the picture whose characters the user types as the
// verification code) and the record of its result.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class GraphicVerifyCode : public XmlObj
{
public:
    qint16 timeOut = 30;  // seconds; not read by the worker
    QString reserved;     // filled and read by no one
    QString account;      // the account that is logging in

    // root with one account element (empty when the account is).
    QString coder() override;
    using XmlObj::coder;
};

class Msg_AAS2APP_GraphicVerifyCodeRst
{
public:
    GraphicVerifyCode request;
    QByteArray picture;
};
