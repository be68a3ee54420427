/*
 * Keeps one byte behind its own mutex; the destructor takes the lock once too, waiting out a
 * current holder.
 */
#include "client/core/rcs/RSafeValue.h"

namespace Rcs {

RSafeValue::RSafeValue(unsigned char value) : m_value(value) {}

RSafeValue::~RSafeValue()
{
    RMutexGuard wait(&m_guard);
}

void RSafeValue::Set(unsigned char value)
{
    RMutexGuard lock(&m_guard);
    m_value = value;
}

unsigned char RSafeValue::Get()
{
    RMutexGuard lock(&m_guard);
    return m_value;
}

}  // namespace Rcs
