// The user data folder of the feed fuzz targets and their path checks: a feed path is either
// empty (refused) or inside that folder; anything else aborts the run.
#pragma once

#include "client/core/KovPathFunctions.h"
#include "client/logic/Feed/CFeed.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdlib>

namespace feedfuzz {

inline QTemporaryDir*& Folder()
{
    static QTemporaryDir* folder = nullptr;
    return folder;
}

inline QString Root()
{
    return Folder()->path() + QStringLiteral("/data/");
}

// Makes the folder and points the user data root at it.
inline void MakeRoot()
{
    Folder() = new QTemporaryDir;
    QDir().mkpath(Root());
    SetUserDataRootSource(&Root);
    qputenv("HOME", Folder()->path().toLocal8Bit());
}

inline void CheckPath(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString clean = QDir::cleanPath(path);
    if (!IsInUserDataFolder(path) || !clean.startsWith(QDir::cleanPath(Root()) + QLatin1Char('/')))
        std::abort();
}

inline void CheckPart(const CFeedData& part)
{
    CheckPath(part.GetMedia().m_strSrcFile);
    CheckPath(part.GetMedia().m_strThumbnailFile);
    CheckPath(part.GetFeedMediaFilePath());
    CheckPath(part.GetFeedBigImageFilePath());
}

}  // namespace feedfuzz
