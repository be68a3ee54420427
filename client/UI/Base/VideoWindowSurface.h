// The program's video windows: the sink that shows the media players' pictures in the program's
// own widgets. A player names its window by the handle of a native widget (winId()); the surface
// finds the widget with QWidget::find and paints the newest picture in it, in a child view at the
// picture's position, on the GUI thread. Players draw from their own threads: each picture is
// copied and the GUI thread is asked to show it; pictures that come faster than the GUI thread
// shows them replace one another, so the newest one wins.
//
// Make it on the GUI thread after the application object and Install it; it tracks which native
// widgets exist (their window ids), so that players may ask from any thread without touching the
// widgets. Destroying it removes it from the video windows first.
#pragma once

#include "platform/videowindow/VideoWindow.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

class QWidget;

namespace KOVXU {

class VideoFrameView;

class VideoWindowSurface : public QObject, public videowindow::Sink
{
    Q_OBJECT
public:
    explicit VideoWindowSurface(QObject* parent = nullptr);
    ~VideoWindowSurface() override;

    // Becomes the video windows' default sink.
    void Install();

    bool Has(videowindow::Handle window) override;
    bool Draw(videowindow::Handle window, const videowindow::Frame& frame, int x, int y) override;

    // Pictures painted so far (GUI thread).
    int FramesShown() const { return m_shown.load(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pending
    {
        QImage image;
        QPoint at;
        bool posted = false;
    };

    void Track(QWidget* widget);
    void Show(videowindow::Handle window);
    // Shows the newest picture of every window whose picture is posted (GUI thread). A player's
    // thread queues this call by name: the queued call carries nothing, and the pictures pass
    // under m_lock alone, so no memory goes from the player's thread to the GUI thread through
    // Qt's event queue, whose lock the thread checker cannot see.
    Q_INVOKABLE void ShowPosted();

    std::mutex m_lock;
    std::set<videowindow::Handle> m_windows;        // the native widgets' ids
    std::map<QObject*, videowindow::Handle> m_ids;  // widget -> its id in m_windows
    std::map<videowindow::Handle, Pending> m_pending;
    QHash<videowindow::Handle, QPointer<VideoFrameView>> m_views;  // GUI thread only
    std::atomic<int> m_shown{0};
    bool m_installed = false;
};

}  // namespace KOVXU
