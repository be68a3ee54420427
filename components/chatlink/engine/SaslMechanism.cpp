#include "components/chatlink/engine/SaslMechanism.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"

namespace buzz {

XmlElement* SaslMechanism::StartSaslAuth()
{
    return new XmlElement(QN_SASL_AUTH, true);
}

XmlElement* SaslMechanism::HandleSaslChallenge(const XmlElement*)
{
    return new XmlElement(QName(NS_SASL, "abort"), true);
}

}  // namespace buzz
