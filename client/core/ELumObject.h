// Base of the plain (non-Qt) objects that receive worker results, and the notification record such
// objects hand to their listeners.
#pragma once

#include <QtCore/QEvent>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace eLum {

// A plain object addressed by an application event: the response object that receives the event
// on the GUI thread hands it on with CustomEvent.
class ELumObject
{
public:
    virtual ~ELumObject();

    // Handles an event addressed to this object; the event stays owned by the caller.
    virtual int CustomEvent(QEvent* event) = 0;
};

// What an object tells its listeners: a fresh random id, the code of the notification, the result
// flag, a text for the user and the object that notifies. Copied field by field.
class ELumNotifyInfo
{
public:
    ELumNotifyInfo();
    virtual ~ELumNotifyInfo();

    bool GetResult() const { return Result; }
    ELumObject* GetSender() const { return Sender; }

    QUuid Id;
    qint32 Code = 0;
    bool Result = false;
    QString Text;
    ELumObject* Sender = nullptr;
};

}  // namespace eLum
