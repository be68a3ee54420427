#include "client/UI/Base/VideoWindowSurface.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstring>
#include <vector>

namespace KOVXU {

namespace {

WId WindowIdOf(videowindow::Handle window)
{
    return static_cast<WId>(static_cast<uint32_t>(window));
}

bool OnGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

// The picture shown in a player's widget: a child laid over it at the picture's place, which
// mouse events pass through.
class VideoFrameView : public QWidget
{
public:
    explicit VideoFrameView(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    void SetFrame(QImage image, const QPoint& at)
    {
        m_image = std::move(image);
        setGeometry(QRect(at, m_image.size()));
        if (isHidden())
            show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

VideoWindowSurface::VideoWindowSurface(QObject* parent) : QObject(parent) {}

VideoWindowSurface::~VideoWindowSurface()
{
    videowindow::Remove(this);
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void VideoWindowSurface::Install()
{
    if (!m_installed && QCoreApplication::instance()) {
        // Every widget's events pass here first: its window id changes are the ones kept.
        QCoreApplication::instance()->installEventFilter(this);
        m_installed = true;
        for (QWidget* widget : QApplication::allWidgets())
            Track(widget);
    }
    videowindow::SetDefaultSink(this);
}

void VideoWindowSurface::Track(QWidget* widget)
{
    const videowindow::Handle id = static_cast<videowindow::Handle>(widget->internalWinId());
    std::lock_guard<std::mutex> guard(m_lock);
    const auto known = m_ids.find(widget);
    if (known != m_ids.end()) {
        m_windows.erase(known->second);
        m_pending.erase(known->second);
        m_ids.erase(known);
    }
    if (id != 0) {
        m_windows.insert(id);
        m_ids[widget] = id;
    }
}

bool VideoWindowSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WinIdChange && watched->isWidgetType())
        Track(static_cast<QWidget*>(watched));
    return false;
}

bool VideoWindowSurface::Has(videowindow::Handle window)
{
    if (window == 0)
        return false;
    if (OnGuiThread())
        return QWidget::find(WindowIdOf(window)) != nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_windows.count(window) != 0;
}

bool VideoWindowSurface::Draw(videowindow::Handle window, const videowindow::Frame& frame, int x, int y)
{
    if (!Has(window))
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    Pending& pending = m_pending[window];
    if (pending.image.width() != frame.width || pending.image.height() != frame.height)
        pending.image = QImage(frame.width, frame.height, QImage::Format_RGB32);
    if (pending.image.isNull())
        return false;
    // Four bytes blue, green, red, unused: the unused byte becomes the opaque alpha of RGB32.
    for (int row = 0; row < frame.height; ++row) {
        const auto* from =
            reinterpret_cast<const uint32_t*>(frame.pixels + static_cast<size_t>(row) * frame.stride);
        auto* to = reinterpret_cast<uint32_t*>(pending.image.scanLine(row));
        for (int column = 0; column < frame.width; ++column)
            to[column] = from[column] | 0xFF000000u;
    }
    pending.at = QPoint(x, y);
    if (!pending.posted) {
        pending.posted = true;
        QMetaObject::invokeMethod(this, "ShowPosted", Qt::QueuedConnection);
    }
    return true;
}

void VideoWindowSurface::ShowPosted()
{
    std::vector<videowindow::Handle> posted;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& entry : m_pending)
            if (entry.second.posted)
                posted.push_back(entry.first);
    }
    for (videowindow::Handle window : posted)
        Show(window);
}

void VideoWindowSurface::Show(videowindow::Handle window)
{
    QImage image;
    QPoint at;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_pending.find(window);
        if (it == m_pending.end())
            return;
        image.swap(it->second.image);
        at = it->second.at;
        it->second.posted = false;
    }
    QWidget* widget = QWidget::find(WindowIdOf(window));
    if (!widget) {
        // Gone while its picture was on the way: nothing is kept for it.
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_pending.find(window);
        if (it != m_pending.end() && !it->second.posted)
            m_pending.erase(it);
        m_views.remove(window);
        return;
    }
    if (image.isNull())
        return;
    QPointer<VideoFrameView>& view = m_views[window];
    if (!view || view->parentWidget() != widget)
        view = new VideoFrameView(widget);
    view->SetFrame(std::move(image), at);
    ++m_shown;
}

}  // namespace KOVXU
