// The program's video windows under a private X server: pictures a player thread draws into a
// native widget's handle reach the X window at their place, the newest of those drawn while the GUI
// thread was busy winning; handles of widgets made before and after the surface are known from any
// thread, and a destroyed widget's handle is not.
#include "client/UI/Base/VideoWindowSurface.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using videowindow::Frame;
using videowindow::Handle;

std::vector<uint8_t> Solid(int width, int height, uint32_t pixel)
{
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < frame.size(); i += 4)
        std::memcpy(&frame[i], &pixel, 4);
    return frame;
}

// The window's pixels as the X server has them.
QImage Grab(QWidget& widget)
{
    return widget.windowHandle()
        ->screen()
        ->grabWindow(widget.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether `ask` answers `expected` on a thread of its own, as a player asks.
bool OnPlayerThread(const std::function<bool()>& ask)
{
    bool answer = false;
    std::thread([&] { answer = ask(); }).join();
    return answer;
}

TEST(VideoWindowSurface, APlayersPicturesReachTheXWindowAtTheirPlaceTheNewestWinning)
{
    auto before = std::make_unique<QWidget>();  // native before the surface exists
    before->resize(120, 90);
    before->winId();
    KOVXU::VideoWindowSurface surface;
    surface.Install();
    QWidget widget;
    widget.resize(200, 150);
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget.setPalette(palette);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const auto handle = static_cast<Handle>(widget.winId());
    const auto early = static_cast<Handle>(before->winId());

    EXPECT_TRUE(OnPlayerThread([&] { return videowindow::IsWindow(handle); }));
    EXPECT_TRUE(OnPlayerThread([&] { return videowindow::IsWindow(early); }));
    EXPECT_FALSE(OnPlayerThread([&] { return videowindow::IsWindow(0x7FFFFFF0); }));

    // Thirty pictures while the GUI thread waits: one is painted, the last.
    std::thread player([&] {
        for (uint32_t i = 0; i < 30; ++i) {
            const auto picture = Solid(64, 48, 0xFF000000u | (i * 8) << 16 | 0x40);
            ASSERT_TRUE(videowindow::Draw(handle, Frame{picture.data(), 64, 48, 64 * 4}, 20, 10));
        }
    });
    player.join();
    const QRgb newest = 0xFF000000u | (29u * 8) << 16 | 0x40;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            const QImage shot = Grab(widget);
            return shot.pixel(20, 10) == newest && shot.pixel(83, 57) == newest;
        },
        20000));
    EXPECT_EQ(surface.FramesShown(), 1);
    QImage shot = Grab(widget);
    EXPECT_EQ(shot.pixel(19, 10), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(20, 9), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(84, 57), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(83, 58), qRgb(0, 0, 0));

    // A picture over the window's corner is cut at its edges; the unused byte never shows through.
    const auto corner = Solid(64, 48, 0x0000FF00u);
    std::thread([&] { videowindow::Draw(handle, Frame{corner.data(), 64, 48, 64 * 4}, 170, 130); }).join();
    ASSERT_TRUE(mireltest::WaitFor([&] { return Grab(widget).pixel(199, 149) == qRgb(0, 255, 0); }, 20000));
    shot = Grab(widget);
    EXPECT_EQ(shot.pixel(170, 130), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(169, 130), qRgb(0, 0, 0));
    EXPECT_EQ(surface.FramesShown(), 2);

    // Gone widgets are no windows any more.
    before.reset();
    EXPECT_FALSE(OnPlayerThread([&] { return videowindow::IsWindow(early); }));
    EXPECT_FALSE(OnPlayerThread([&] {
        return videowindow::Draw(early, Frame{corner.data(), 64, 48, 256}, 0, 0);
    }));
}

}  // namespace
