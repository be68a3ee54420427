#include "client/UI/Dialog/BindServices.h"

#include "client/core/MissingServices.h"

namespace KOVXU {

namespace {

BindServices* g_services = nullptr;

}  // namespace

BindServices::~BindServices() = default;

BindServices* BindServices::instance()
{
    return &InstalledServices(g_services, "KOVXU::BindServices");
}

void BindServices::setInstance(BindServices* services)
{
    g_services = services;
}

}  // namespace KOVXU
