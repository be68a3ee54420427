// SASL mechanisms: the elements a login sends for one mechanism. The base sends an empty auth
// element and answers a challenge with an abort.
#pragma once

#include <string>

namespace buzz {

class XmlElement;

class SaslMechanism
{
public:
    virtual ~SaslMechanism() = default;
    virtual std::string GetMechanismName() = 0;
    // The first element to send (owned by the caller).
    virtual XmlElement* StartSaslAuth();
    virtual XmlElement* HandleSaslChallenge(const XmlElement* challenge);
    virtual void HandleSaslSuccess(const XmlElement* success) { (void)success; }
    virtual void HandleSaslFailure(const XmlElement* failure) { (void)failure; }
};

}  // namespace buzz
