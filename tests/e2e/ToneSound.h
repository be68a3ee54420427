// The sound card the program-level suites give a program: its microphone plays a WAV file with a
// tone of the person's own and its speaker writes a WAV file, so a test hears what a person would.
// The program reads the pair from MIREL_AUDIO_DEVICE ("file:CAPTURE.wav,PLAYBACK.wav").
#pragma once

#include "platform/audiodev/WavFile.h"
#include "tests/common/ToneDetector.h"
#include "tests/e2e/Desktop.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QString>

#include <cmath>
#include <vector>

namespace e2e {

// A WAV of `seconds` of a sine at `frequency` (8 kHz, 16 bits); silence at frequency 0.
inline bool WriteTone(const QString& path, double frequency, int seconds)
{
    std::vector<int16_t> samples(static_cast<size_t>(8000 * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(8000 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / 8000));
    audiodev::WavWriter writer;
    return writer.open(path.toStdString()) && writer.write(samples.data(), samples.size()) && writer.close();
}

// Where the person's speaker writes.
inline QString Playback(const Person& who)
{
    return who.Home() + "/playback.wav";
}

// The 100 ms blocks of what the person's speaker played so far that hold the tone at `frequency`.
inline int HeardBlocks(const Person& who, double frequency)
{
    std::vector<int16_t> heard;
    return audiodev::readWav(Playback(who).toStdString(), heard) ? mireltest::BlocksWithTone(heard, frequency)
                                                                 : 0;
}

// Starts the person's program with its microphone playing `tone` (0: silence) for ten minutes (a
// case under a sanitizer on a busy machine can outlast two) and its speaker written to
// Playback(who), puts its windows in column `column` and logs in.
inline void StartWithTone(Person& who, int column, double tone)
{
    const QString capture = who.Home() + "/capture.wav";
    ASSERT_TRUE(WriteTone(capture, tone, 600));
    qputenv("MIREL_AUDIO_DEVICE", QFile::encodeName("file:" + capture + "," + Playback(who)));
    const bool started = who.Start();
    qunsetenv("MIREL_AUDIO_DEVICE");
    ASSERT_TRUE(started) << who.Error().toStdString();
    who.Arrange(column);
    ASSERT_TRUE(who.LogIn()) << who.Error().toStdString();
}

}  // namespace e2e
