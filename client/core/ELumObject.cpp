/*
 * Defines the destructors and draws a random Id for each new notification; copies share it.
 */
#include "client/core/ELumObject.h"

namespace eLum {

ELumObject::~ELumObject() = default;

ELumNotifyInfo::ELumNotifyInfo() : Id(QUuid::createUuid()) {}

ELumNotifyInfo::~ELumNotifyInfo() = default;

}  // namespace eLum
