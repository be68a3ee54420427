// Test media for the play engine's suites, made at test time: ffmpeg runs, and the small splitters
// that cut raw streams into the packets a demuxer would hand out. No media file is committed.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>
#include <vector>

namespace tmxmedia {

// Runs ffmpeg with `arguments` (after "-v error -y"); the standard output when it succeeds, or
// nothing with `error` set.
inline QByteArray Ffmpeg(const QStringList& arguments, std::string* error = nullptr)
{
    const QString program = QStandardPaths::findExecutable("ffmpeg");
    if (program.isEmpty()) {
        if (error)
            *error = "ffmpeg is missing (scripts/bootstrap installs it)";
        return {};
    }
    QProcess process;
    process.start(program, QStringList{"-v", "error", "-y"} + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error)
            *error = process.readAllStandardError().toStdString();
        return {};
    }
    if (error)
        error->clear();
    return process.readAllStandardOutput();
}

// The access units of an Annex B H.264 stream: each ends with its one picture's slice (types 1
// and 5), with the parameter sets and other units before it.
inline std::vector<QByteArray> H264AccessUnits(const QByteArray& stream)
{
    std::vector<int> starts;  // offsets of the start codes
    for (int i = 0; i + 3 < stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i > 0 && stream[i - 1] == 0 ? i - 1 : i);
            i += 2;
        }
    }
    std::vector<QByteArray> units;
    int unitStart = starts.empty() ? 0 : starts[0];
    for (size_t k = 0; k < starts.size(); ++k) {
        const int at = starts[k];
        const int header = at + (stream[at + 2] == 1 ? 3 : 4);
        const int type = stream[header] & 0x1F;
        const int end = k + 1 < starts.size() ? starts[k + 1] : stream.size();
        if (type == 1 || type == 5) {
            units.push_back(stream.mid(unitStart, end - unitStart));
            unitStart = end;
        }
    }
    return units;
}

// The MD5 texts of ffmpeg's framemd5 listing, one per frame.
inline std::vector<std::string> FrameMd5s(const QByteArray& listing)
{
    std::vector<std::string> md5s;
    for (const QByteArray& line : listing.split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        md5s.push_back(line.split(',').last().trimmed().toStdString());
    }
    return md5s;
}

}  // namespace tmxmedia
