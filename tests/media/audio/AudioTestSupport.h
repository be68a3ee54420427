// Test helpers of the audio library: a private copy of a library file in a temporary folder (with
// its own "media.ini" and log folder), loaded through the C test caller.
#pragma once

#include "tests/common/TestSupport.h"
#include "tests/media/audio/mma_caller.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <string>

namespace audiotest {

class LibraryCopy
{
public:
    // Copies bin/<file> into a fresh folder with `ini` as its media.ini (none when empty); with
    // `tunnel` the tunnel library goes beside it.
    explicit LibraryCopy(const char* file, const std::string& ini = {}, bool tunnel = false)
    {
        folder = dir.path().toStdString() + "/";
        const QString target = dir.filePath(file);
        QFile::copy(mireltest::BinaryPath(QString("bin/") + file), target);
        if (tunnel)
            QFile::copy(mireltest::BinaryPath("bin/libtnlapi.so"), dir.filePath("libtnlapi.so"));
        if (!ini.empty()) {
            QFile f(dir.filePath("media.ini"));
            if (f.open(QIODevice::WriteOnly))
                f.write(ini.data(), static_cast<qint64>(ini.size()));
        }
        loaded = mma_load(target.toLocal8Bit().constData(), &api) == 0;
    }
    ~LibraryCopy()
    {
        if (loaded) {
            if (initialised)
                api.Exit();
            mma_unload(&api);
        }
    }
    int32_t init()
    {
        params.logBase = folder.c_str();
        initialised = true;
        return api.Init(&params);
    }
    std::string logText() const
    {
        QFile f(QString::fromStdString(folder + "log/medialog/audio.log"));
        if (!f.open(QIODevice::ReadOnly))
            return "(missing)";
        return f.readAll().toStdString();
    }

    QTemporaryDir dir;
    std::string folder;
    MmaApi api{};
    MMAInitParams params{};
    bool loaded = false;
    bool initialised = false;
};

}  // namespace audiotest
