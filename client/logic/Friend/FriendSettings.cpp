/*
 * Each getter is one read; all but the secretary account go through FriendSetting, which supplies
 * the section and the fallback.
 */
#include "client/logic/Friend/FriendSettings.h"

#include "client/core/ClientConfig.h"

namespace {

QString FriendSetting(const char* key, const char* defaultValue)
{
    // The key is taken as Latin-1 but the default as UTF-8, so only the default may hold non-ASCII
    // text.
    return ReadConfigString(QStringLiteral("Friend"), QLatin1String(key), QString::fromUtf8(defaultValue));
}

}  // namespace

QString GetSecretaryAccountSetting()
{
    return GetSecretaryAccount();
}

QString GetOperatorMailDomain()
{
    return FriendSetting("MailDomain", "norvane.example");
}

QString GetServiceMailAddress()
{
    return FriendSetting("ServiceMail", "service@norvane.example");
}

QString GetFeedbackMailAddress()
{
    return FriendSetting("FeedbackMail", "feedback@norvane.example");
}

QString GetOperatorCompanyName()
{
    return FriendSetting("CompanyName", "Norvane");
}
