// Base of the application events: a Qt event that can clone itself, so that the event bus can hand
// every receiver a copy of its own, and that may name one plain object as its target.
#pragma once

#include <QtCore/QEvent>

namespace eLum {

class ELumObject;

class KovEvent : public QEvent
{
public:
    // Qt event type of the plain application event (Qt's first user type).
    static constexpr int kBaseEventType = 1000;

    explicit KovEvent(int type);
    ~KovEvent() override;

    // A new event of the same kind and content; the caller owns it.
    virtual KovEvent* Clone() const = 0;

    // The object the event is addressed to, or null (only the kinds that address one object set it).
    ELumObject* GetTarget() const { return m_pTarget; }
    void SetTarget(ELumObject* target) { m_pTarget = target; }

private:
    ELumObject* m_pTarget = nullptr;
};

}  // namespace eLum
