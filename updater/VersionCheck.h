// The version check: one POST of a small XML document to the version server, whose XML answer
// says whether a newer version exists. The whole answer is read, up to kMaxAnswerBytes; a longer
// or unreadable answer counts as none. The exchange ends after the given time limit.
#pragma once

#include <string>

class COUC
{
public:
    // Results of CheckVersion.
    enum Result { kLatest = 0, kUpdate = 1, kForcedUpdate = 2, kNothing = 3 };
    static constexpr size_t kMaxAnswerBytes = 1 << 20;

    // Sends the check for `localVersion` (UTF-8) to `serverUrl` (http or https; https peers are
    // verified, against `caFile` when it is not empty) and fills the fields from the answer.
    int CheckVersion(const std::string& serverUrl, const std::string& localVersion, int timeoutSeconds,
                     const std::string& caFile = std::string());

    // The request document: the declaration and "root" with the rules DeviceName "PC", OSVersion
    // "Windows" and Version (escaped).
    static std::string BuildRequestXml(const std::string& utf8Version);

    // Fills the fields from an answer document and returns the result; an empty or malformed
    // document gives kNothing.
    int ReadAnswer(const std::string& answer);

    const std::string& Status() const { return m_status; }
    const std::string& Version() const { return m_version; }
    const std::string& Description() const { return m_description; }
    const std::string& Url() const { return m_url; }
    const std::string& ForcedUpdate() const { return m_forcedUpdate; }
    // url + "full/Setup.exe"; empty when the answer named no url.
    const std::string& SetupUrl() const { return m_setupUrl; }
    // Forced mode of the wizard: forcedupdate is exactly "1".
    bool Forced() const { return m_forcedUpdate == "1"; }

private:
    std::string m_status;
    std::string m_version;
    std::string m_description;
    std::string m_url;
    std::string m_forcedUpdate;
    std::string m_setupUrl;
};
