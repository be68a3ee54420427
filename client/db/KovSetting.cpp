#include "client/db/KovSetting.h"

#include "client/core/ClientConfig.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovDesktopFunctions.h"
#include "client/db/DBSysConfig.h"
#include "client/db/DBUserConfig.h"
#include "client/db/DbLog.h"
#include "client/db/DbPaths.h"
#include "platform/win/PrivateProfile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>

namespace kovsetting_store {

const char kSharedSection[] = "Xmpp";

QString PublicDocumentsFolder(bool* found)
{
    QString folder;
    *found = GetDocumentsFolderPath(folder, GetWindowsMajorVersion(), kDocumentsPublic);
    return folder;
}

// One entry of the shared ini file; the folder is made when it is missing. The error code of a
// failed write is left in errno.
bool WriteShared(const QString& file, const char* key, const QString& value)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    errno = 0;
    const bool written = win::ProfileWriteString(QFile::encodeName(file).toStdString(), kSharedSection, key,
                                                 value.toUtf8().toStdString());
    if (!written && errno == 0)
        errno = EIO;
    return written;
}

QList<ConfigPair> Pairs(const QMap<QString, QString>& map)
{
    QList<ConfigPair> pairs;
    pairs.reserve(map.size());
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        pairs.append(ConfigPair(it.key(), it.value()));
    return pairs;
}

// A copy that shares no data with `text`. Readers on other threads take these under the lock, so a
// text the GUI thread replaces afterwards is never referenced from two threads at once.
QString Unshared(const QString& text)
{
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

// A stored integer: the decimal number of the text, 0 for text that is no number.
qint32 ParseInt(const QString& text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace kovsetting_store

KovSetting* KovSetting::GetInstance()
{
    static KovSetting instance;
    return &instance;
}

KovSetting::KovSetting()
{
    bool found = false;
    QString path = kovsetting_store::PublicDocumentsFolder(&found);
    if (found)
        path += QStringLiteral("/Mirel/mirel.ini");
    m_sharedIniPath = path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

int KovSetting::ReadUserSetting2DB()
{
    DB_TRACE("KovSetting::ReadUserSetting2DB");
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_user.clear();
    }
    QList<ConfigPair> rows;
    if (DBUserConfig::DB_Config_GetConfig(rows) != 1) {
        DB_LOG(1, "KovSetting::ReadUserSetting2DB", "%s", "DBUserConfig::DB_Config_GetConfig failed!");
        return 0;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    for (const ConfigPair& row : rows)
        m_user.insert(row.first, row.second);
    return 1;
}

int KovSetting::ReadSysSetting2DB()
{
    DB_TRACE("KovSetting::ReadSysSetting2DB");
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_system.clear();
    }
    QList<ConfigPair> rows;
    if (DBSysConfig::DB_Config_GetConfig(rows) != 1) {
        DB_LOG(1, "KovSetting::ReadSysSetting2DB", "%s", "DBSysConfig::DB_Config_GetConfig failed!");
        return 0;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    for (const ConfigPair& row : rows)
        m_system.insert(row.first, row.second);
    return 1;
}

int KovSetting::WriteAllSetting2DB()
{
    DB_TRACE("KovSetting::WriteAllSetting2DB");
    // The copies are taken under the lock; the saves run without it, so readers on other threads
    // are not held up by the database.
    QList<ConfigPair> system;
    QList<ConfigPair> user;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        system = kovsetting_store::Pairs(m_system);
        user = kovsetting_store::Pairs(m_user);
    }
    if (!system.isEmpty() && DBSysConfig::DB_Config_SaveConfig(system) != 1) {
        DB_LOG(1, "KovSetting::WriteAllSetting2DB", "%s", "DBSysConfig::DB_Config_SaveConfig failed!");
        return 0;
    }
    if (!user.isEmpty() && DBUserConfig::DB_Config_SaveConfig(user) != 1) {
        DB_LOG(1, "KovSetting::WriteAllSetting2DB", "%s", "DBUserConfig::DB_Config_SaveConfig failed!");
        return 0;
    }
    return 1;
}

QString KovSetting::GetConfigString(const QString& key, const QString& defaultValue) const
{
    if (!QFileInfo::exists(GetConfigFilePath()))
        return QStringLiteral("");
    return ReadConfigString(key, key, defaultValue);
}

qint32 KovSetting::GetConfigInt(const QString& key, qint32 defaultValue) const
{
    return ReadConfigInt(key, key, defaultValue);
}

bool KovSetting::GetConfigBool(const QString& key, bool defaultValue) const
{
    const QString text = GetConfigString(key, QString());
    if (text.isEmpty())
        return defaultValue;
    return kovsetting_store::ParseInt(text) != 0;
}

QString KovSetting::TextLocked(const QString& key, const QString& defaultValue, qint32 scope) const
{
    const Map& map = MapOf(scope);
    const auto it = map.constFind(key);
    return it == map.constEnd() ? defaultValue : kovsetting_store::Unshared(it.value());
}

qint32 KovSetting::IntLocked(const QString& key, qint32 defaultValue, qint32 scope) const
{
    const Map& map = MapOf(scope);
    const auto it = map.constFind(key);
    return it == map.constEnd() ? defaultValue : kovsetting_store::ParseInt(it.value());
}

bool KovSetting::BoolLocked(const QString& key, bool defaultValue, qint32 scope) const
{
    const Map& map = MapOf(scope);
    const auto it = map.constFind(key);
    return it == map.constEnd() ? defaultValue : kovsetting_store::ParseInt(it.value()) != 0;
}

void KovSetting::SetLocked(const QString& key, const QString& value, qint32 scope)
{
    // A null text would reach the table as NULL (or be skipped by an update): store it as empty.
    MapOf(scope).insert(key, value.isNull() ? QStringLiteral("") : value);
}

QString KovSetting::GetStringValue(const QString& key, const QString& defaultValue, qint32 scope) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return TextLocked(key, defaultValue, scope);
}

qint32 KovSetting::GetIntValue(const QString& key, qint32 defaultValue, qint32 scope) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return IntLocked(key, defaultValue, scope);
}

bool KovSetting::GetBoolValue(const QString& key, bool defaultValue, qint32 scope) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return BoolLocked(key, defaultValue, scope);
}

bool KovSetting::SetStringValue(const QString& key, const QString& value, qint32 scope)
{
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(key, value, scope);
    return true;
}

bool KovSetting::SetIntValue(const QString& key, qint32 value, qint32 scope)
{
    return SetStringValue(key, QString::number(value), scope);
}

bool KovSetting::SetBoolValue(const QString& key, bool value, qint32 scope)
{
    return SetStringValue(key, value ? QStringLiteral("1") : QStringLiteral("0"), scope);
}

bool KovSetting::RemoveUserValue(const QString& key)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_user.remove(key) > 0;
}

void KovSetting::SetUserID(const QString& userId)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_userId = userId;
}

QString KovSetting::GetUserID() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return kovsetting_store::Unshared(m_userId);
}

QString KovSetting::GetUserDataPath() const
{
    QString root = DbPaths::UserDataRoot();
    return root.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void KovSetting::SetUserDataPath(const QString& path)
{
    static const char kFn[] = "KovSetting::SetUserDataPath";
    DB_TRACE(kFn);
    if (path.isEmpty()) {
        DB_LOG(1, kFn, "%s", "输入参数为空！");
        return;
    }
    QString value = path;
    if (value.endsWith(QLatin1Char('\\')) || value.endsWith(QLatin1Char('/')))
        value.chop(1);
    if (!kovsetting_store::WriteShared(m_sharedIniPath, "UserDataPath", value)) {
        const int error = errno;
        DB_LOG(1, kFn, "保存%s字段失败，错误码%d.", "UserDataPath", error);
    }
}

void KovSetting::SetUserDataPathType(qint32 type)
{
    static const char kFn[] = "KovSetting::SetUserDataPathType";
    DB_TRACE(kFn);
    QString folder;
    bool writeFolder = false;
    if (type == 1) {
        folder = GetProgramDir();
        if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        writeFolder = true;
    } else if (type == 2) {
        bool found = false;
        folder = kovsetting_store::PublicDocumentsFolder(&found);
        writeFolder = true;
    }
    if (writeFolder && !kovsetting_store::WriteShared(m_sharedIniPath, "UserDataPath", folder))
        DB_LOG(1, kFn, "%s", "WritePrivateProfileStringA failed!");
    if (!kovsetting_store::WriteShared(m_sharedIniPath, "UserDataPathType", QString::number(type)))
        DB_LOG(1, kFn, "%s", "WritePrivateProfileStringA failed!");
}
