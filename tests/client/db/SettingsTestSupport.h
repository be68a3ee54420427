// Fixture of the settings suites: a private user data root (the database fixture), a private
// program folder whose "conf/config.ini" a test writes or leaves out, a private home (the public
// documents folder is <home>/Public) and a private registry file.
#pragma once

#include "client/core/DirectoryLayout.h"
#include "platform/win/Registry.h"

#include "DbTestSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace settingstest {

class SettingsFixture : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        programDir = tmp.path() + "/install/bin/";
        home = tmp.path() + "/home";
        ASSERT_TRUE(QDir().mkpath(programDir + "conf"));
        ASSERT_TRUE(QDir().mkpath(home));
        savedProgramDir = GetProgramDir();
        SetProgramDir(programDir);
        savedHome = qgetenv("HOME");
        savedXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
        win::Registry::SetStorePath((tmp.path() + "/registry.ini").toStdString());
    }

    void TearDown() override
    {
        win::Registry::SetStorePath(std::string());
        SetProgramDir(savedProgramDir);
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedXdg);
        DbFixture::TearDown();
    }

    void WriteConfig(const QByteArray& text)
    {
        QFile f(programDir + "conf/config.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    void RemoveConfig() { QFile::remove(programDir + "conf/config.ini"); }

    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString programDir;
    QString home;
    QString savedProgramDir;
    QByteArray savedHome;
    QByteArray savedXdg;
};

}  // namespace settingstest
