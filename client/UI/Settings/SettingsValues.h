// How the settings dialog reads and writes the values it keeps in the settings store: the
// two-step reads of the user scope (the stored value, else conf/config.ini, else the fallback),
// the sound file rules, and the receive folder's form.
#pragma once

#include <QtCore/QString>

namespace KOVXU {
namespace SettingsValues {

// The user-scope value of key: stored, else the configuration file's, else fallback.
int ReadInt(const QString& key, int fallback);
QString ReadText(const QString& key, const QString& fallback);
void WriteInt(const QString& key, int value);
void WriteText(const QString& key, const QString& value);

// The built-in sound of a bare file name ("../Resources/Audio/" + name).
QString BuiltInSound(const QString& name);
// Reading a sound file setting whose bare default is `name`: the file the row plays and the text
// its label shows. A custom file that exists is shown with its path; anything else is the
// built-in sound, shown by its bare name.
void ReadSound(const QString& key, const QString& name, QString& path, QString& label);
// Writing: the stored value for the row's file (the file when it exists, else the bare name);
// a missing file also switches `path` to `fallback`, the sound the row plays from then on.
QString SoundToStore(QString& path, const QString& name, const QString& fallback);

// A folder with "/" separators and one trailing "/".
QString NormalizeFolder(const QString& folder);

}  // namespace SettingsValues
}  // namespace KOVXU
