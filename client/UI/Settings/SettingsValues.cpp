#include "client/UI/Settings/SettingsValues.h"

#include "client/db/KovSetting.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace KOVXU {
namespace SettingsValues {

int ReadInt(const QString& key, int fallback)
{
    const KovSetting* store = KovSetting::GetInstance();
    return store->GetIntValue(key, store->GetConfigInt(key, fallback), KovSetting::kUserScope);
}

QString ReadText(const QString& key, const QString& fallback)
{
    const KovSetting* store = KovSetting::GetInstance();
    // Without the configuration file the store answers empty text, not the fallback.
    const QString configured = store->GetConfigString(key, fallback);
    return store->GetStringValue(key, configured.isEmpty() ? fallback : configured, KovSetting::kUserScope);
}

void WriteInt(const QString& key, int value)
{
    KovSetting::GetInstance()->SetIntValue(key, value, KovSetting::kUserScope);
}

void WriteText(const QString& key, const QString& value)
{
    KovSetting::GetInstance()->SetStringValue(key, value, KovSetting::kUserScope);
}

QString BuiltInSound(const QString& name)
{
    return QStringLiteral("../Resources/Audio/") + name;
}

void ReadSound(const QString& key, const QString& name, QString& path, QString& label)
{
    const QString builtIn = BuiltInSound(name);
    const QString stored = ReadText(key, name);
    const QString candidate = stored != name ? stored : builtIn;
    if (candidate != builtIn && QFileInfo(candidate).isFile()) {
        path = stored;
        label = stored;
    } else {
        path = builtIn;
        label = name;
    }
}

QString SoundToStore(QString& path, const QString& name, const QString& fallback)
{
    if (QFileInfo(path).isFile())
        return path;
    path = fallback;
    return name;
}

QString NormalizeFolder(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

}  // namespace SettingsValues
}  // namespace KOVXU
