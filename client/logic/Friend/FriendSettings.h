// The operator's values that the friends logic shows or uses, read from "conf/config.ini" section
// [Friend] (each call reads the file anew; a missing key gives its default): the secretary
// contact's account id, the operator mail domain, the service and feedback mail addresses and the
// company name.
#pragma once

#include <QtCore/QString>

QString GetSecretaryAccountSetting();
QString GetOperatorMailDomain();
QString GetServiceMailAddress();
QString GetFeedbackMailAddress();
QString GetOperatorCompanyName();
