// The windows the media players draw their pictures into. A play request names its window by an
// int handle; this layer maps handles to sinks that show pictures: the program's window system
// (one default sink that knows every window it made) and sinks registered for single handles
// (memory windows of tests). A player asks IsWindow before it draws and then hands each finished
// 32-bit picture to Draw with the position in the window. Every call may come from any thread; a
// sink is not called after Remove has returned.
#pragma once

#include <cstdint>

namespace videowindow {

using Handle = int32_t;

// A picture of width x height pixels, four bytes each (blue, green, red, unused), `stride` bytes a
// row, top row first.
struct Frame
{
    const uint8_t* pixels;
    int width;
    int height;
    int stride;
};

class Sink
{
public:
    virtual ~Sink();
    // Whether `window` names a live window of this sink.
    virtual bool Has(Handle window) = 0;
    // Shows `frame` with its top-left pixel at (x, y) of the window's client area; what lies
    // outside the window is clipped. Called on the players' threads: it must not wait for the
    // window's own thread. False when the window is not one of this sink's.
    virtual bool Draw(Handle window, const Frame& frame, int x, int y) = 0;
};

// The sink asked for every handle that has no sink of its own; null leaves none.
void SetDefaultSink(Sink* sink);
// `sink` alone shows the pictures of `window` (ahead of the default sink).
void Register(Handle window, Sink* sink);
void Unregister(Handle window);
// Forgets `sink` wherever it is set; returns once no call into it is running any more.
void Remove(Sink* sink);

// Whether a sink knows `window`.
bool IsWindow(Handle window);
// Hands `frame` to the sink of `window`; false when no sink knows the window or the frame is
// empty.
bool Draw(Handle window, const Frame& frame, int x, int y);

// Copies the part of `frame` placed at (x, y) that falls inside a target of targetWidth x
// targetHeight pixels (four bytes each, targetStride bytes a row) into the target; nothing is
// written outside it. The number of rows copied.
int Blit(uint8_t* target, int targetWidth, int targetHeight, int targetStride, const Frame& frame, int x,
         int y);

}  // namespace videowindow
