#include "platform/x11/VideoSurface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>

namespace x11video {

namespace {

constexpr WindowId kSurfaceBase = 0xF0000000UL;

struct Surface
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;  // top row first
};

struct Registry
{
    std::mutex lock;
    std::map<WindowId, Surface> surfaces;
    WindowId next = kSurfaceBase + 1;
};
Registry& registry()
{
    static Registry r;
    return r;
}

// One connection for the library's drawing and reading, opened at the first use. Every X call
// runs under its lock, so engine threads may draw concurrently.
struct Connection
{
    std::mutex lock;
    Display* display = nullptr;
    bool tried = false;
};
Connection& connection()
{
    static Connection c;
    return c;
}
Display* displayLocked(Connection& c)
{
    if (!c.tried) {
        c.tried = true;
        XInitThreads();
        c.display = XOpenDisplay(nullptr);
    }
    return c.display;
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Fast path for the usual 24-bit TrueColor visual with 32 bits a pixel, blue in the low byte.
bool plainFormat(const XImage* image)
{
    return image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
           image->blue_mask == 0xFF && image->byte_order == LSBFirst;
}

int shiftOf(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

}  // namespace

WindowId createMemorySurface(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return 0;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const WindowId id = r.next++;
    Surface& s = r.surfaces[id];
    s.width = width;
    s.height = height;
    s.bgr.assign(static_cast<size_t>(width) * height * 3, 0);
    return id;
}

void destroyMemorySurface(WindowId id)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.surfaces.erase(id);
}

bool isMemorySurface(WindowId id)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.surfaces.count(id) != 0;
}

bool fillMemorySurface(WindowId id, const uint8_t* bgr, int stride)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.surfaces.find(id);
    if (it == r.surfaces.end() || !bgr)
        return false;
    Surface& s = it->second;
    for (int row = 0; row < s.height; ++row)
        std::memcpy(&s.bgr[static_cast<size_t>(row) * s.width * 3], bgr + static_cast<size_t>(row) * stride,
                    static_cast<size_t>(s.width) * 3);
    return true;
}

bool windowSize(WindowId window, int& width, int& height)
{
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        const auto it = r.surfaces.find(window);
        if (it != r.surfaces.end()) {
            width = it->second.width;
            height = it->second.height;
            return true;
        }
    }
    if (window == 0 || window >= kSurfaceBase)
        return false;
    Connection& c = connection();
    std::lock_guard<std::mutex> guard(c.lock);
    Display* d = displayLocked(c);
    if (!d)
        return false;
    auto old = XSetErrorHandler(ignoreErrors);
    XWindowAttributes a{};
    const Status ok = XGetWindowAttributes(d, window, &a);
    XSync(d, False);
    XSetErrorHandler(old);
    if (!ok)
        return false;
    width = a.width;
    height = a.height;
    return true;
}

bool readWindow(WindowId window, int x, int y, int width, int height, std::vector<uint8_t>& bgr)
{
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return false;
    bgr.assign(static_cast<size_t>(width) * height * 3, 0);
    int ww = 0, wh = 0;
    if (!windowSize(window, ww, wh))
        return false;
    // The part of the rectangle inside the window.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, ww), y1 = std::min(y + height, wh);
    if (x1 <= x0 || y1 <= y0)
        return true;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        const auto it = r.surfaces.find(window);
        if (it != r.surfaces.end()) {
            const Surface& s = it->second;
            for (int row = y0; row < y1; ++row)
                std::memcpy(&bgr[(static_cast<size_t>(row - y) * width + (x0 - x)) * 3],
                            &s.bgr[(static_cast<size_t>(row) * s.width + x0) * 3],
                            static_cast<size_t>(x1 - x0) * 3);
            return true;
        }
    }
    Connection& c = connection();
    std::lock_guard<std::mutex> guard(c.lock);
    Display* d = displayLocked(c);
    if (!d)
        return false;
    auto old = XSetErrorHandler(ignoreErrors);
    XImage* image = XGetImage(d, window, x0, y0, static_cast<unsigned>(x1 - x0),
                              static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    XSync(d, False);
    XSetErrorHandler(old);
    if (!image)
        return false;
    const bool plain = plainFormat(image);
    const int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
    for (int row = 0; row < y1 - y0; ++row) {
        uint8_t* out = &bgr[(static_cast<size_t>(row + y0 - y) * width + (x0 - x)) * 3];
        for (int col = 0; col < x1 - x0; ++col, out += 3) {
            if (plain) {
                const uint8_t* p = reinterpret_cast<const uint8_t*>(image->data) +
                                   static_cast<size_t>(row) * image->bytes_per_line + col * 4;
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
            } else {
                const unsigned long px = XGetPixel(image, col, row);
                out[0] = static_cast<uint8_t>((px & image->blue_mask) >> bs);
                out[1] = static_cast<uint8_t>((px & image->green_mask) >> gs);
                out[2] = static_cast<uint8_t>((px & image->red_mask) >> rs);
            }
        }
    }
    XDestroyImage(image);
    return true;
}

namespace {
// Bytes behind a scaler's source that its vector loads may touch.
constexpr size_t kScalerReadPadding = 64;
}  // namespace

Scaler::~Scaler()
{
    sws_freeContext(m_context);
}

bool Scaler::scale(const uint8_t* src, int srcWidth, int srcHeight, int srcStride, uint8_t* dst, int dstWidth,
                   int dstHeight, int dstStride)
{
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return false;
    if (srcWidth == dstWidth && srcHeight == dstHeight) {
        for (int row = 0; row < srcHeight; ++row)
            std::memcpy(dst + static_cast<size_t>(row) * dstStride,
                        src + static_cast<size_t>(row) * srcStride, static_cast<size_t>(srcWidth) * 3);
        return true;
    }
    const int sizes[4] = {srcWidth, srcHeight, dstWidth, dstHeight};
    if (!m_context || !std::equal(sizes, sizes + 4, m_sizes)) {
        sws_freeContext(m_context);
        m_context = sws_getContext(srcWidth, srcHeight, AV_PIX_FMT_BGR24, dstWidth, dstHeight,
                                   AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        std::copy(sizes, sizes + 4, m_sizes);
    }
    if (!m_context)
        return false;
    // libswscale's packed-pixel readers load a few bytes past the end of a row, which for the last
    // row of a picture (the first in memory when the stride is negative) lies outside the caller's
    // buffer: the rows are copied into a buffer with room behind its end.
    const size_t rowBytes = static_cast<size_t>(srcWidth) * 3;
    m_padded.resize(rowBytes * static_cast<size_t>(srcHeight) + kScalerReadPadding);
    for (int row = 0; row < srcHeight; ++row)
        std::memcpy(&m_padded[row * rowBytes], src + static_cast<std::ptrdiff_t>(row) * srcStride, rowBytes);
    const uint8_t* srcPlanes[1] = {m_padded.data()};
    const int srcStrides[1] = {static_cast<int>(rowBytes)};
    uint8_t* dstPlanes[1] = {dst};
    const int dstStrides[1] = {dstStride};
    return sws_scale(m_context, srcPlanes, srcStrides, 0, srcHeight, dstPlanes, dstStrides) == dstHeight;
}

bool Drawer::begin(WindowId window, int dstWidth, int dstHeight, int srcWidth, int srcHeight)
{
    end();
    if (window == 0 || dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return false;
    int w = 0, h = 0;
    if (!windowSize(window, w, h))
        return false;
    m_window = window;
    m_dstWidth = dstWidth;
    m_dstHeight = dstHeight;
    m_srcWidth = srcWidth;
    m_srcHeight = srcHeight;
    m_scaled.assign(static_cast<size_t>(dstWidth) * dstHeight * 3, 0);
    return true;
}

void Drawer::end()
{
    m_window = 0;
}

bool Drawer::draw(const uint8_t* pixels, int stride, bool bottomUp, int x, int y)
{
    if (!m_window || !pixels)
        return false;
    // A bottom-up picture is read from its last row with a negative stride.
    const uint8_t* first = bottomUp ? pixels + static_cast<std::ptrdiff_t>(m_srcHeight - 1) * stride : pixels;
    const int rowStep = bottomUp ? -stride : stride;
    if (!m_scaler.scale(first, m_srcWidth, m_srcHeight, rowStep, m_scaled.data(), m_dstWidth, m_dstHeight,
                        m_dstWidth * 3))
        return false;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        const auto it = r.surfaces.find(m_window);
        if (it != r.surfaces.end()) {
            Surface& s = it->second;
            for (int row = 0; row < m_dstHeight; ++row) {
                const int ty = y + row;
                if (ty < 0 || ty >= s.height)
                    continue;
                const int x0 = std::max(x, 0), x1 = std::min(x + m_dstWidth, s.width);
                if (x1 > x0)
                    std::memcpy(&s.bgr[(static_cast<size_t>(ty) * s.width + x0) * 3],
                                &m_scaled[(static_cast<size_t>(row) * m_dstWidth + (x0 - x)) * 3],
                                static_cast<size_t>(x1 - x0) * 3);
            }
            return true;
        }
    }
    Connection& c = connection();
    std::lock_guard<std::mutex> guard(c.lock);
    Display* d = displayLocked(c);
    if (!d)
        return false;
    const int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    XImage* image =
        XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(m_dstWidth), static_cast<unsigned>(m_dstHeight), 32, 0);
    if (!image)
        return false;
    std::vector<char> data(static_cast<size_t>(image->bytes_per_line) * m_dstHeight);
    image->data = data.data();
    const bool plain = plainFormat(image);
    const int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
    for (int row = 0; row < m_dstHeight; ++row) {
        const uint8_t* in = &m_scaled[static_cast<size_t>(row) * m_dstWidth * 3];
        for (int col = 0; col < m_dstWidth; ++col, in += 3) {
            if (plain) {
                uint8_t* p = reinterpret_cast<uint8_t*>(image->data) +
                             static_cast<size_t>(row) * image->bytes_per_line + col * 4;
                p[0] = in[0];
                p[1] = in[1];
                p[2] = in[2];
                p[3] = 0;
            } else {
                XPutPixel(image, col, row,
                          (static_cast<unsigned long>(in[2]) << rs) |
                              (static_cast<unsigned long>(in[1]) << gs) |
                              (static_cast<unsigned long>(in[0]) << bs));
            }
        }
    }
    auto old = XSetErrorHandler(ignoreErrors);
    GC gc = XCreateGC(d, m_window, 0, nullptr);
    XPutImage(d, m_window, gc, image, 0, 0, x, y, static_cast<unsigned>(m_dstWidth),
              static_cast<unsigned>(m_dstHeight));
    XFreeGC(d, gc);
    XSync(d, False);
    XSetErrorHandler(old);
    image->data = nullptr;
    XDestroyImage(image);
    return true;
}

}  // namespace x11video
