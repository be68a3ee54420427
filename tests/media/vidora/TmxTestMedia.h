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

// How long one ffmpeg or encoder run of a test may take: the clips are seconds long, and a run
// that takes longer has hung; it stays well inside a test case's time limit (120 s), so the
// failure says which run it was.
constexpr int kToolMs = 60000;

// `arguments` with every choice that ffmpeg would otherwise make from the machine fixed: one
// thread for each input's decoder (before each "-i"), one for the output's encoders (before the
// output, the last argument) unless the caller names the encoders' thread count itself, and one
// for the filters. An encoder's thread count changes the stream it writes (the MPEG-4 and H.263
// encoders cut a picture into one slice per thread, with resynchronisation markers between them;
// x264 changes its decisions), so without these a test's media would differ between a machine of
// two cores and one of sixteen.
inline QStringList OneThread(const QStringList& arguments)
{
    const int lastInput = arguments.lastIndexOf("-i");
    const bool ownThreads = arguments.indexOf("-threads", lastInput + 1) > lastInput;
    QStringList fixed{"-filter_threads", "1", "-filter_complex_threads", "1"};
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-i" || (i + 1 == arguments.size() && !ownThreads))
            fixed << "-threads"
                  << "1";
        fixed << arguments[i];
    }
    return fixed;
}

// The command line of a tool run for a failure message.
inline std::string CommandLine(const QString& program, const QStringList& arguments)
{
    return (QStringList{program} + arguments).join(' ').toStdString();
}

// Runs ffmpeg with `arguments` (after "-v error -y", on one thread: OneThread); the standard
// output when it succeeds, or nothing with `error` set to the command and what ffmpeg said.
inline QByteArray Ffmpeg(const QStringList& arguments, std::string* error = nullptr)
{
    const QString program = QStandardPaths::findExecutable("ffmpeg");
    if (program.isEmpty()) {
        if (error)
            *error = "ffmpeg is missing (scripts/bootstrap installs it)";
        return {};
    }
    const QStringList all = QStringList{"-v", "error", "-y"} + OneThread(arguments);
    QProcess process;
    process.start(program, all);
    if (!process.waitForFinished(kToolMs)) {
        process.kill();
        process.waitForFinished(5000);
        if (error)
            *error = CommandLine("ffmpeg", all) + ": did not end within " + std::to_string(kToolMs / 1000) +
                     " s; it said: " + process.readAllStandardError().toStdString();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = CommandLine("ffmpeg", all) + ": failed (exit " + std::to_string(process.exitCode()) +
                     "): " + process.readAllStandardError().toStdString();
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
