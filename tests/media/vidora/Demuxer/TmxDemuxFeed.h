// Feeding a demuxer the way the engine does, for the demuxer suites that read ffmpeg-made files.
#pragma once

#include "media/vidora/Demuxer/Common/TmxDemuxer.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tmxdemux {

inline std::string ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), bytes.size());
}

// Delivers `file` from `from` on in pieces: a block answered with false comes again (the demuxer
// was full), and at the end empty blocks let out what refused packets left behind.
inline void Feed(TmxDemuxer& demuxer, const std::string& file, size_t piece, int64_t from = 0)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const auto total = static_cast<int64_t>(file.size());
    const auto step = static_cast<int64_t>(std::min(piece, file.size()));
    int retries = 0;
    for (int64_t position = from; position < total && retries < 10000;) {
        const auto n = static_cast<int32_t>(std::min(step, total - position));
        if (demuxer.Input(bytes + position, n, position, total))
            position += n;
        else
            ++retries;
    }
    for (int i = 0; i < 100; ++i)
        demuxer.Input(nullptr, 0, total, total);
}

// ffprobe's packets of a file: times truncated to ms (0 where it has none), sizes and positions.
struct ProbedPackets
{
    std::vector<int32_t> ms;
    std::vector<int> sizes;
    std::vector<int64_t> positions;
};

inline ProbedPackets Probe(const QString& path)
{
    ProbedPackets probed;
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-show_entries", "packet=pts_time,size,pos", "-of", "csv=p=0", path});
    probe.waitForFinished(60000);
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> cells = line.trimmed().split(',');
        if (cells.size() < 3 || cells[1].isEmpty())
            continue;
        probed.ms.push_back(int32_t(cells[0].toDouble() * 1000 + 1e-6));
        probed.sizes.push_back(cells[1].toInt());
        probed.positions.push_back(cells[2].toLongLong());
    }
    return probed;
}

}  // namespace tmxdemux
