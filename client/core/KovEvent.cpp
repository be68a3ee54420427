/*
 * Casts the plain integer type to Qt's enum for QEvent.
 */
#include "client/core/KovEvent.h"

namespace eLum {

KovEvent::KovEvent(int type) : QEvent(static_cast<QEvent::Type>(type)) {}

KovEvent::~KovEvent() = default;

}  // namespace eLum
