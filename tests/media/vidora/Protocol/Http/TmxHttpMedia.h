// Media for the network sources' suites, made by ffmpeg at test time into a folder nginx serves:
// a video-only H.264 MP4 and MPEG-TS clip, and an HLS presentation of three variants of 2 s
// segments (different bit rates; the master lists them 400k, 100k, 200k) with their per-segment
// reference decodes.
#pragma once

#include "tests/media/vidora/TmxTestMedia.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <string>
#include <vector>

namespace tmxhttpmedia {

inline QStringList H264Args(int seconds)
{
    return {"-f",
            "lavfi",
            "-i",
            QString("testsrc2=size=320x240:rate=15:duration=%1").arg(seconds),
            "-c:v",
            "libx264",
            "-profile:v",
            "baseline",
            "-pix_fmt",
            "yuv420p",
            "-g",
            "30",
            "-keyint_min",
            "30",
            "-sc_threshold",
            "0",
            "-fflags",
            "+bitexact",
            "-map_metadata",
            "-1"};
}

// `path` of `seconds` of video in the container its suffix names (".mp4" with the index first).
inline bool MakeClip(const QString& path, int seconds, std::string* error)
{
    QStringList args = H264Args(seconds);
    if (path.endsWith(".mp4"))
        args << "-movflags"
             << "+faststart";
    args << path;
    tmxmedia::Ffmpeg(args, error);
    return error->empty();
}

// The frame MD5s of a file as ffmpeg decodes it.
inline std::vector<std::string> Frames(const QString& path, std::string* error)
{
    return tmxmedia::FrameMd5s(
        tmxmedia::Ffmpeg({"-i", path, "-map", "0:v", "-f", "framemd5", "-pix_fmt", "yuv420p", "-"}, error));
}

// The three-variant presentation in `dir`: master.m3u8, v0.m3u8 .. v2.m3u8, v<N>_<k>.ts.
inline bool MakeHls(const QString& dir, int seconds, std::string* error)
{
    QStringList args = H264Args(seconds);
    args << "-map"
         << "0:v"
         << "-map"
         << "0:v"
         << "-map"
         << "0:v"
         << "-b:v:0"
         << "400k"
         << "-b:v:1"
         << "100k"
         << "-b:v:2"
         << "200k"
         << "-f"
         << "hls"
         << "-hls_time"
         << "2"
         << "-hls_list_size"
         << "0"
         << "-hls_segment_type"
         << "mpegts"
         << "-var_stream_map"
         << "v:0 v:1 v:2"
         << "-master_pl_name"
         << "master.m3u8"
         << "-hls_segment_filename" << dir + "/v%v_%03d.ts" << dir + "/v%v.m3u8";
    tmxmedia::Ffmpeg(args, error);
    return error->empty();
}

// Per variant, the reference frames of its segments one after another.
inline std::vector<std::vector<std::string>> HlsFrames(const QString& dir, int segments, std::string* error)
{
    std::vector<std::vector<std::string>> out(3);
    for (int v = 0; v < 3; ++v) {
        for (int k = 0; k < segments; ++k) {
            const auto frames =
                Frames(QString("%1/v%2_%3.ts").arg(dir).arg(v).arg(k, 3, 10, QChar('0')), error);
            out[static_cast<size_t>(v)].insert(out[static_cast<size_t>(v)].end(), frames.begin(),
                                               frames.end());
        }
    }
    return out;
}

inline bool Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

}  // namespace tmxhttpmedia
