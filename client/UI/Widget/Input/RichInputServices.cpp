/*
 * Keeps one process-wide pointer, which setInstance replaces and instance passes through
 * InstalledServices.
 */
#include "client/UI/Widget/Input/RichInputServices.h"

#include "client/core/MissingServices.h"

namespace KOVXU {

namespace {

// Returns a reference, so that setInstance can assign through the call.
RichInputServices*& Current()
{
    static RichInputServices* current = nullptr;
    return current;
}

}  // namespace

RichInputServices::~RichInputServices() = default;

RichInputServices* RichInputServices::instance()
{
    return &InstalledServices(Current(), "KOVXU::RichInputServices");
}

void RichInputServices::setInstance(RichInputServices* services)
{
    Current() = services;
}

}  // namespace KOVXU
