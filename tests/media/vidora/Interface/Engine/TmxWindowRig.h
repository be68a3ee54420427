// What the suites that play into a real window share (under a private X server): a native QWidget
// named by its winId() and painted by the program's video windows, a tee that records every frame
// bound for it, a player whose configuration draws into it at (kX, kY), the check that the drawn
// pictures are a reference's in order, the check that the X window shows a picture pixel for
// pixel, and the count of the process's threads (the engine's must be gone once it is released).
#pragma once

#include "client/UI/Base/VideoWindowSurface.h"
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "tests/media/vidora/Interface/Engine/TmxEngineRig.h"
#include "tests/media/vidora/TmxFrameReference.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tmxwindow {

constexpr int kX = 20;
constexpr int kY = 16;

inline int Threads()
{
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The names of the process's threads, for a failure message.
inline std::string ThreadNames()
{
    std::string names;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly))
            names += comm.readAll().trimmed().toStdString() + " ";
    }
    return names;
}

// Whether `drawn` is an ordered selection of `reference` (pictures late on the clock are skipped)
// missing at most `missing`, that ends with its last picture.
inline ::testing::AssertionResult ShowsTheReferenceInOrder(const std::vector<uint32_t>& drawn,
                                                           const std::vector<uint32_t>& reference,
                                                           size_t missing = 3)
{
    if (drawn.empty())
        return ::testing::AssertionFailure() << "nothing was drawn";
    size_t at = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        while (at < reference.size() && reference[at] != drawn[i])
            ++at;
        if (at == reference.size())
            return ::testing::AssertionFailure()
                   << "picture " << i << " of " << drawn.size() << " is none of ffmpeg's (in order)";
        ++at;
    }
    if (drawn.back() != reference.back())
        return ::testing::AssertionFailure()
               << "the last picture drawn (" << drawn.size() << " drawn) is ffmpeg's picture "
               << std::find(reference.begin(), reference.end(), drawn.back()) - reference.begin() << " of "
               << reference.size();
    if (drawn.size() + missing < reference.size())
        return ::testing::AssertionFailure() << drawn.size() << " of " << reference.size() << " drawn";
    return ::testing::AssertionSuccess();
}

// The window, the tee and a player drawing into them (Open), released again by Close.
class WindowRig
{
public:
    // Shows the window and makes the player on `setup` (null: the shipped timers and devices).
    ::testing::AssertionResult Open(const TmxEngineSetup* setup)
    {
        widget.resize(360, 280);
        widget.show();
        if (!QTest::qWaitForWindowExposed(&widget))
            return ::testing::AssertionFailure() << "the window is not shown";
        threadsBefore = Threads();
        surface.Install();
        handle = static_cast<int32_t>(widget.winId());
        // Every frame bound for the window is recorded on its way to the surface.
        tee = std::make_unique<videowindow::OffscreenWindow>(360, 280, handle, &surface);
        player = TmxMediaPlayerCreateWith(&tmxengine::Recorder::Take, &codes, setup);
        if (!player)
            return ::testing::AssertionFailure() << "no player";
        config = tmxengine::PlayConfig();
        config.window = &handle;
        config.field[kTmxCfgPosX] = kX;
        config.field[kTmxCfgPosY] = kY;
        if (TmxMediaPlayer_SetConfig(player, &config) != 0)
            return ::testing::AssertionFailure() << "the configuration is refused";
        return ::testing::AssertionSuccess();
    }
    // Stops the player (`run` carries out the close until `done`), releases it and checks that
    // no thread is left behind but `services` (the socket layer's one process-wide thread for its
    // time-outs stays once a network source has made it).
    void Close(const std::function<bool(const std::function<bool()>&)>& run, int services = 0)
    {
        if (player) {
            if (TmxMediaPlayer_Stop(player) == 0)
                run([&] { return codes.Has(kTmxUserClosed); });
            EXPECT_EQ(TmxMediaPlayer_Release(&player), 0);
        }
        tee.reset();
        // The engine's threads are gone once it is released.
        EXPECT_TRUE(mireltest::WaitFor([&] { return Threads() <= threadsBefore + services; }, 10000))
            << Threads() << " threads (" << ThreadNames() << "), " << threadsBefore << " before";
    }
    // Sets the URL, a 300 ms buffer time and starts.
    ::testing::AssertionResult Start(const std::string& url)
    {
        if (TmxMediaPlayer_SetUrl(player, url.c_str()) != 0 || TmxMediaPlayer_SetBuffTime(player, 300) != 0 ||
            TmxMediaPlayer_Start(player, -1) != 0)
            return ::testing::AssertionFailure() << "the player does not start " << url;
        return ::testing::AssertionSuccess();
    }
    int Duration()
    {
        TmxMediaInfo media{};
        EXPECT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
        return media.durationMs;
    }
    // The X window shows `last` at (kX, kY), pixel for pixel.
    void ExpectTheWindowShows(const std::vector<uint8_t>& last, int width, int height)
    {
        QImage shot;
        auto matches = [&] {
            shot =
                widget.windowHandle()->screen()->grabWindow(widget.winId(), kX, kY, width, height).toImage();
            shot = shot.convertToFormat(QImage::Format_RGB32);
            if (shot.width() != width || shot.height() != height)
                return false;
            for (int y = 0; y < height; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(shot.constScanLine(y));
                const auto* want =
                    reinterpret_cast<const uint32_t*>(last.data() + static_cast<size_t>(y) * width * 4);
                for (int x = 0; x < width; ++x)
                    if ((row[x] & 0xFFFFFFu) != (want[x] & 0xFFFFFFu))
                        return false;
            }
            return true;
        };
        EXPECT_TRUE(mireltest::WaitFor(matches, 20000)) << "the window does not show the last picture";
        EXPECT_GT(surface.FramesShown(), 0);
    }

    int threadsBefore = 0;
    QWidget widget;
    KOVXU::VideoWindowSurface surface;
    int32_t handle = 0;
    std::unique_ptr<videowindow::OffscreenWindow> tee;
    tmxengine::Recorder codes;
    TmxConfig config{};
    TmxMediaPlayer* player = nullptr;
};

}  // namespace tmxwindow
