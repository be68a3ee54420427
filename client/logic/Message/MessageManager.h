// The message manager: the process-wide receiver of the message-related application events. It
// attaches itself to the event bus when it is created (at start-up, right after the bus) and
// detaches when the process ends. Sending, receiving and storing messages build on it.
#pragma once

#include <QtCore/QObject>

class MessageManager : public QObject
{
    Q_OBJECT
public:
    // The process-wide manager, created on the first call.
    static MessageManager* GetInstance();

    ~MessageManager() override;

private:
    MessageManager();
};
