#include "client/logic/Panel/PanelServices.h"

#include "client/core/MissingServices.h"

namespace {

PanelServices* g_services = nullptr;

}  // namespace

PanelServices::~PanelServices() = default;

PanelServices* PanelServices::instance()
{
    return &InstalledServices(g_services, "PanelServices");
}

void PanelServices::setInstance(PanelServices* services)
{
    g_services = services;
}
