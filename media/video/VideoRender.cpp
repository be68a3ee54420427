// What happens to each picture outside the engine: drawing the captured and the received pictures
// into their windows, and the captured-frame hook that sends a window's rectangle in place of the
// camera picture, with the camera picture inset. Also the device list exports.
#include "media/video/VideoLibrary.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstring>

namespace mmv {

namespace {

constexpr int kMaxGrab = 8192;

bool validRect(const MMVRect& r)
{
    return r.width > 0 && r.height > 0 && r.width <= kMaxGrab && r.height <= kMaxGrab;
}

void render(Channel* c, Side& side, const TS_VideoFrame* frame, const char* firstTrace)
{
    if (!c || !frame || !frame->pixels)
        return;
    if (side.frames.fetch_add(1) == 0)
        MMV_TRACE("%s", firstTrace);
    const int rowBytes = side.width * 3;
    if (frame->width != side.width || frame->height != side.height || frame->stride < rowBytes ||
        rowBytes > static_cast<int>(side.rowBuffer.size()))
        return;
    // The picture is turned bottom-up, the order every later use reads.
    swapRows(frame->pixels, frame->stride, frame->height, side.rowBuffer.data(), rowBytes);
    pictureStep(*c, side, frame->pixels, frame->stride);
    if (!side.renderLock.try_lock_for(std::chrono::milliseconds(10)))
        return;
    side.drawer.draw(frame->pixels, frame->stride, true, side.rect.x, side.rect.y);
    side.renderLock.unlock();
}

// Converts text between two code sets through iconv; see convertCharToUtf8.
int convertText(const char* from, const char* to, const char* source, char* target, int& capacity)
{
    if (!source || !*source)
        return -1;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return -1;
    const size_t length = std::strlen(source);
    std::string out(length * 4 + 4, '\0');
    char* in = const_cast<char*>(source);
    size_t inLeft = length;
    char* o = &out[0];
    size_t outLeft = out.size();
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return -1;
    const int needed = static_cast<int>(out.size() - outLeft) + 1;
    if (needed > capacity) {
        capacity = needed;
        return -1;
    }
    std::memset(target, 0, static_cast<size_t>(capacity));
    std::memcpy(target, out.data(), static_cast<size_t>(needed - 1));
    capacity = needed;
    return 0;
}

const char* localCodeset()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset && *codeset ? codeset : "UTF-8";
}

}  // namespace

int convertCharToUtf8(const char* source, char* target, int& capacity)
{
    return convertText(localCodeset(), "UTF-8", source, target, capacity);
}

int convertUtf8ToChar(const char* source, char* target, int& capacity)
{
    return convertText("UTF-8", localCodeset(), source, target, capacity);
}

bool beginDrawing(Channel& c, Side& side)
{
    (void)c;
    if (!side.window)
        return false;
    const int w = side.rect.width > 0 ? side.rect.width : side.width;
    const int h = side.rect.height > 0 ? side.rect.height : side.height;
    return side.drawer.begin(side.window, w, h, side.width, side.height);
}

void localRender(void* user, const TS_VideoFrame* frame, int32_t, int32_t)
{
    Channel* c = static_cast<Channel*>(user);
    if (c)
        render(c, c->local, frame, "---Local first frame!");
}

void remoteRender(void* user, const TS_VideoFrame* frame, int32_t, int32_t)
{
    Channel* c = static_cast<Channel*>(user);
    if (c)
        render(c, c->remote, frame, "---Remote first frame!");
}

void capturedFrameHook(TS_VideoHookData* data)
{
    if (!data || !data->user || !data->i420)
        return;
    Channel& c = *static_cast<Channel*>(data->user);
    Grab& g = c.grab;
    if (!g.active)
        return;
    if (!c.grabLock.try_lock_for(std::chrono::milliseconds(5)))
        return;
    const int w = c.local.width, h = c.local.height;
    if (g.active && data->width == w && data->height == h && data->length >= w * h * 3 / 2) {
        // The window's rectangle, scaled to the frame.
        x11video::readWindow(g.window, g.rect.x, g.rect.y, g.rect.width, g.rect.height, g.rectPicture);
        g.scaler.scale(g.rectPicture.data(), g.rect.width, g.rect.height, g.rect.width * 3,
                       g.framePicture.data(), w, h, w * 3);
        // The camera picture scaled into its region, counted from the top left.
        const MMVRect& r = g.region;
        if (library().cameraOverlay.load() && g.regionActive && r.x >= 0 && r.y >= 0 && r.width > 0 &&
            r.height > 0 && r.x + r.width <= w && r.y + r.height <= h) {
            i420ToBgr(data->i420, w, h, g.cameraPicture.data(), w * 3);
            g.cameraScaler.scale(g.cameraPicture.data(), w, h, w * 3,
                                 g.framePicture.data() + (static_cast<size_t>(r.y) * w + r.x) * 3, r.width,
                                 r.height, w * 3);
        }
        bgrToI420(g.framePicture.data(), w * 3, w, h, data->i420);
    }
    c.grabLock.unlock();
}

bool setUpGrab(Channel& c, MMVWindow window, const MMVRect& rect)
{
    if (!c.grabLock.try_lock_for(std::chrono::milliseconds(100)))
        return false;
    Grab& g = c.grab;
    // One grab a channel: a new set-up replaces the one before.
    g.active = false;
    g.window = window;
    g.rect = rect;
    g.rectKnown = true;
    if (validRect(rect) && c.local.width > 0) {
        g.rectPicture.assign(static_cast<size_t>(rect.width) * rect.height * 3, 0);
        g.framePicture.assign(static_cast<size_t>(c.local.width) * c.local.height * 3, 0);
        g.cameraPicture.assign(g.framePicture.size(), 0);
        g.active = true;
        // A camera region placed before the grab takes effect now.
        g.regionActive = g.regionKnown;
    }
    c.grabLock.unlock();
    return true;
}

bool removeGrab(Channel& c)
{
    if (!c.grabLock.try_lock_for(std::chrono::milliseconds(100)))
        return false;
    Grab& g = c.grab;
    g.active = false;
    g.regionActive = false;
    std::vector<uint8_t>().swap(g.rectPicture);
    std::vector<uint8_t>().swap(g.framePicture);
    std::vector<uint8_t>().swap(g.cameraPicture);
    c.grabLock.unlock();
    return true;
}

bool setUpRegion(Channel& c, const MMVRect& rect)
{
    if (!c.grabLock.try_lock_for(std::chrono::milliseconds(100)))
        return false;
    c.grab.region = rect;
    c.grab.regionKnown = true;
    c.grab.regionActive = c.grab.active;
    c.grabLock.unlock();
    return true;
}

bool removeRegion(Channel& c)
{
    if (!c.grabLock.try_lock_for(std::chrono::milliseconds(100)))
        return false;
    c.grab.regionActive = false;
    c.grabLock.unlock();
    return true;
}

}  // namespace mmv

using namespace mmv;

extern "C" {

int32_t MMVModifyRender(MMVHandle handle, const MMVRenderParams* render, int32_t sideIndex)
{
    MMV_TRACE("MMVModifyRender(%p,%p,%08x)", handle, static_cast<const void*>(render),
              static_cast<unsigned>(sideIndex));
    LibraryLock lock;
    int32_t result;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    if (!render || (sideIndex != 1 && sideIndex != 2))
        return MMV_BAD_PARAM;
    MMV_TRACE("---%s(%08x)", sideIndex == 1 ? "local" : "remote", render->flags);
    Side& side = sideIndex == 1 ? c->local : c->remote;
    if (side.renderLock.try_lock_for(std::chrono::milliseconds(100))) {
        side.drawer.end();
        if (render->flags & MMV_RENDER_WINDOW)
            side.window = render->window;
        if (render->flags & MMV_RENDER_RECT)
            side.rect = render->rect;
        if (!beginDrawing(*c, side))
            MMV_TRACE("------Failed to call DrawDibBegin():%d", 0);
        side.renderLock.unlock();
    }
    MMV_TRACE("MMVModifyRender()");
    return MMV_OK;
}

int32_t MMVGetCaptureCount(int32_t* count)
{
    MMV_TRACE("MMVGetCaptureCount(%p)", static_cast<void*>(count));
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    if (!library().started)
        return MMV_NOT_INITIALIZED;
    if (!count)
        return MMV_BAD_PARAM;
    *count = 0;
    int32_t n = 0;
    if (TSVideo_GetDeviceCount(&n) != TS_OK)
        return MMV_FAILED;
    *count = n;
    MMV_TRACE("MMVGetCaptureCount(%d)", n);
    return MMV_OK;
}

int32_t MMVGetCaptureCaps(int32_t index, char* name)
{
    MMV_TRACE("MMVGetCaptureCaps(%d,%p)", index, static_cast<void*>(name));
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    if (!library().started)
        return MMV_NOT_INITIALIZED;
    if (!name)
        return MMV_BAD_PARAM;
    int32_t n = 0;
    if (TSVideo_GetDeviceCount(&n) != TS_OK)
        return MMV_FAILED;
    if (index < 0 || index >= n)
        return MMV_BAD_PARAM;
    char device[256] = {};
    int32_t length = 0;
    if (TSVideo_EnumCaptureDevices(index, device, 255, &length) != TS_OK)
        return MMV_FAILED;
    if (library().charset == 1) {
        int capacity = 256;
        const int r = convertCharToUtf8(device, name, capacity);
        if (r != 0) {
            MMV_TRACE("---Failed to call ConvertCharToUtf8(%d):%d", library().charset.load(), r);
            return MMV_FAILED;
        }
    } else {
        std::memcpy(name, device, sizeof device);
    }
    MMV_TRACE("MMVGetCaptureCaps(%s)", name);
    return MMV_OK;
}

int32_t MMVGrabScreen(MMVHandle handle, MMVWindow window, const MMVRect* rect)
{
    MMV_TRACE("MMVGrabScreen(%p,%08lx,%p)", handle, window, static_cast<const void*>(rect));
    LibraryLock lock;
    int32_t result;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    if (!c->grabLockMade)
        return MMV_FAILED;
    bool done;
    if (rect) {
        MMV_TRACE("---window(%d,%d,%d,%d)", rect->x, rect->y, rect->width, rect->height);
        done = setUpGrab(*c, window, *rect);
    } else {
        done = removeGrab(*c);
    }
    if (!done)
        return MMV_FAILED;
    MMV_TRACE("MMVGrabScreen()");
    return MMV_OK;
}

int32_t MMVSynScrcam(MMVHandle handle, int32_t on)
{
    MMV_TRACE("MMVSynScrcam(%p,%d)", handle, on);
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    if (!library().started)
        return MMV_NOT_INITIALIZED;
    library().cameraOverlay = on != 0;
    MMV_TRACE("MMVSynScrcam()");
    return MMV_OK;
}

int32_t MMVSyncamRegion(MMVHandle handle, const MMVRect* rect)
{
    MMV_TRACE("MMVSyncamRegion(%p,%p)", handle, static_cast<const void*>(rect));
    LibraryLock lock;
    int32_t result;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    if (!rect)
        return MMV_BAD_PARAM;
    MMV_TRACE("---camera(%d,%d,%d,%d)", rect->x, rect->y, rect->width, rect->height);
    if (!c->grabLockMade)
        return MMV_FAILED;
    removeRegion(*c);
    setUpRegion(*c, *rect);
    MMV_TRACE("MMVSyncamRegion()");
    return MMV_OK;
}

}  // extern "C"
