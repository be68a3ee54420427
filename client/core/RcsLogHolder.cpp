#include "client/core/RcsLogHolder.h"

#include "client/core/log/LogOne.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include <unistd.h>

namespace {

const char* const kFileNames[4] = {"mirelTrace.log", "mirelFunc.log", "mirelVoIP.log", "mirelVoIPFun.log"};

QString ConfigFile()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    QString folder =
        n > 0 ? QFileInfo(QString::fromLocal8Bit(buffer, static_cast<int>(n))).absolutePath() : ".";
    return folder + "/conf/config.ini";
}

// [LogConfig] LogLevel of the configuration file, 0 when missing.
int RcsConfiguredLogLevel()
{
    QSettings config(ConfigFile(), QSettings::IniFormat);
    return config.value("LogConfig/LogLevel", 0).toInt();
}

// The folder Log of the user data root, ending in "/".
std::string RcsLogFolder()
{
    QSettings config(ConfigFile(), QSettings::IniFormat);
    QString root = config.value("UserDataSet/UserDataPath").toString();
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Mirel/";
    if (!root.endsWith('/'))
        root += '/';
    return (root + "Log/").toLocal8Bit().toStdString();
}

}  // namespace

int RcsLogHolder::MessageLevelFor(int configured)
{
    switch (configured) {
        case 1:
            return 2;
        case 2:
            return 1;
        case 3:
            return 0;
        default:
            return 3;
    }
}

RcsLogHolder::RcsLogHolder()
{
    const std::string folder = RcsLogFolder();
    for (int i = 0; i < 4; ++i)
        m_paths[i] = folder + kFileNames[i];
    const int configured = RcsConfiguredLogLevel();
    if (configured == 0)
        return;
    for (int i = 0; i < 4; ++i)
        m_logs[i] = CreateLog(m_paths[i].c_str());
    const int messageLevel = MessageLevelFor(configured);
    if (m_logs[kMessage])
        m_logs[kMessage]->SetLevel(messageLevel);
    if (m_logs[kVoipMessage])
        m_logs[kVoipMessage]->SetLevel(messageLevel);
}

RcsLogHolder::~RcsLogHolder()
{
    for (const std::string& path : m_paths)
        PauseLogByName(path.c_str());
}

LogOne** RcsMessageLogHandle()
{
    return RcsLogHolder::Instance().Handle(RcsLogHolder::kMessage);
}

LogOne** RcsFunctionLogHandle()
{
    return RcsLogHolder::Instance().Handle(RcsLogHolder::kFunction);
}

LogOne** VoipMessageLogHandle()
{
    return RcsLogHolder::Instance().Handle(RcsLogHolder::kVoipMessage);
}

LogOne** VoipFunctionLogHandle()
{
    return RcsLogHolder::Instance().Handle(RcsLogHolder::kVoipFunction);
}
