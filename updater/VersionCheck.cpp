#include "updater/VersionCheck.h"

#include "updater/HttpTransfer.h"
#include "updater/UpgradeLog.h"

#include "xml/CXML.h"

std::string COUC::BuildRequestXml(const std::string& utf8Version)
{
    CXML xml;
    xml.SetDoc("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    xml.AddElem("root");
    xml.IntoElem();
    const char* const rules[][2] = {
        {"DeviceName", "PC"}, {"OSVersion", "Windows"}, {"Version", utf8Version.c_str()}};
    for (const auto& rule : rules) {
        xml.AddElem("rule", rule[1]);
        xml.AddAttrib("name", rule[0]);
    }
    return xml.GetDoc();
}

int COUC::CheckVersion(const std::string& serverUrl, const std::string& localVersion, int timeoutSeconds,
                       const std::string& caFile)
{
    std::string answer;
    if (!serverUrl.empty()) {
        HttpTransfer transfer(caFile);
        const std::string body = BuildRequestXml(localVersion);
        const int status = transfer.Post(serverUrl, body, timeoutSeconds, kMaxAnswerBytes, &answer);
        if (status <= 0) {
            UPGRADE_LOG(0, "version check failed: %s", transfer.Error().c_str());
            answer.clear();
        }
    }
    return ReadAnswer(answer);
}

int COUC::ReadAnswer(const std::string& answer)
{
    CXML xml;
    // A document that is not well-formed counts as no answer, not as what could be read of it.
    if (!xml.SetDoc(answer.c_str()))
        xml.SetDoc("");
    std::string* const fields[] = {&m_status, &m_version, &m_description, &m_url, &m_forcedUpdate};
    const char* const paths[] = {"/root/status", "/root/components/component/version",
                                 "/root/components/component/description", "/root/components/component/url",
                                 "/root/components/component/forcedupdate"};
    for (size_t i = 0; i < 5; ++i) {
        if (!xml.FindByPath(paths[i]))
            continue;
        *fields[i] = xml.GetData();
        if (fields[i] == &m_url) {
            m_setupUrl = m_url + "full/Setup.exe";
            UPGRADE_LOG(2, "准备下载的文件 URL 为：%s", m_setupUrl.c_str());
        }
    }
    int result = m_status == "1"   ? kLatest
                 : m_status == "0" ? kUpdate
                 : m_status == "3" ? kForcedUpdate
                                   : kNothing;
    if (m_forcedUpdate == "1")
        result = kForcedUpdate;
    return result;
}
