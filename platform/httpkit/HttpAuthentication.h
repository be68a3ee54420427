// Credentials for an HTTP proxy that asks for authentication (status 407). The password is a
// secret: it is handed to libcurl and never written anywhere else.
#pragma once

#include <string>

namespace httpkit {

class HttpAuthentication
{
public:
    HttpAuthentication() = default;
    HttpAuthentication(const std::string& user, const std::string& password)
        : m_user(user), m_password(password)
    {
    }

    bool IsEmpty() const { return m_user.empty(); }
    const std::string& User() const { return m_user; }
    const std::string& Password() const { return m_password; }

private:
    std::string m_user;
    std::string m_password;
};

}  // namespace httpkit
