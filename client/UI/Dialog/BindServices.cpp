#include "client/UI/Dialog/BindServices.h"

namespace KOVXU {

namespace {

// A client without a session.
class NoSessionBindServices : public BindServices
{
public:
    bool IsOffline() override { return true; }
    QString GetPrimaryMobile() override { return QString(); }
    QString GetEmail() override { return QString(); }
    QString GetLoginAccount() override { return QString(); }
    bool ApplyBindIdentity(const QString&, int) override { return false; }
    bool BindPhoneorMail(const QString&, const QString&) override { return false; }
    bool CancelBindPhoneorMail(const QString&, int) override { return false; }
    bool HasMicroblogService() override { return false; }
    bool HasMicroblogPlatform(const QString&) override { return false; }
    void SetMicroblogBindState(const QString&, int) override {}
    void BindThridPlatform(int, const QString&, const QString&, const QString&) override {}
    void UnBindThridPlatform(int, const QString&, const QString&, const QString&) override {}
};

BindServices* g_services = nullptr;

}  // namespace

BindServices::~BindServices() = default;

BindServices* BindServices::instance()
{
    static NoSessionBindServices fallback;
    return g_services ? g_services : &fallback;
}

void BindServices::setInstance(BindServices* services)
{
    g_services = services;
}

}  // namespace KOVXU
