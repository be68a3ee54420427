// A source of SASL mechanisms for the login.
#pragma once

#include <string>

namespace buzz {

class SaslMechanism;

class SaslHandler
{
public:
    virtual ~SaslHandler() = default;
    // A new mechanism of that name (owned by the caller), or null.
    virtual SaslMechanism* CreateSaslMechanism(const std::string& mechanism) = 0;
};

}  // namespace buzz
