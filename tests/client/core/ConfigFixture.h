// A private program folder (with conf/config.ini) and home folder per test, so configuration and
// user-data tests never touch the build tree or the real home.
#pragma once

#include "client/core/ClientConfig.h"
#include "client/core/DirectoryLayout.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdlib>

// Redirects the process-wide program folder and home environment into a temporary tree for one
// test, then puts them back. SetUp saves the old values before replacing them. Both SetUp and
// TearDown end by resetting the user data root, because it is computed once and would otherwise
// carry over from another environment. No config.ini exists until a test writes one.
class ConfigFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The extra level keeps paths through "../" inside the temporary tree.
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
        ResetUserDataRoot();
    }

    void TearDown() override
    {
        SetProgramDir(savedProgramDir);
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedXdg);
        ResetUserDataRoot();
    }

    void WriteConfig(const QByteArray& text)
    {
        QFile f(programDir + "conf/config.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // A file that cannot be opened reads as empty.
    QByteArray ReadConfigFile()
    {
        QFile f(programDir + "conf/config.ini");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp;
    QString programDir;
    QString home;
    QString savedProgramDir;
    QByteArray savedHome;
    QByteArray savedXdg;
};
