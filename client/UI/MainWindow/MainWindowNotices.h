// The main window's side of the pending events: the tray icon, the message box near it, the
// window itself, its tips and toast, and the main panel's lists, as the views the pending-event
// model drives. The window creates one at construction; the model (`events()`) takes the
// managers' signals, and the first successful login (`onLoginSucceeded`) makes the message box
// and lets the tray follow the events.
//
// The friends tab (with its chat windows), the recent list and the group tab's two lists (groups
// and chat bars) take what the model asks of their rows and windows; the group tab itself opens
// the answer windows of join requests.
#pragma once

#include "client/logic/Notify/PendingEventViews.h"

#include <QtCore/QObject>
#include <QtCore/QRect>

#include <functional>
#include <memory>

class PendingEvents;

namespace KOVXU {

class KovMainWindow;
class NoticeListWidget;
class NoticeSoundPlayer;
class OwnAccountWindow;
class PanelListViews;

class MainWindowNotices : public QObject, public MainWindowView, public TrayView
{
    Q_OBJECT
public:
    explicit MainWindowNotices(KovMainWindow* window);
    ~MainWindowNotices() override;

    PendingEvents* events() const { return m_events; }
    // The message box; null before the first successful login.
    NoticeListWidget* messageBox() const { return m_box; }

    // A successful login: the message box is made (the first time) and the tray follows the
    // events; the next notice sound opens a quiet window.
    void onLoginSucceeded();

    // Every 500 ms: shows or hides the message box by the mouse and the tray icon.
    void Slot_ShowMessageBox();
    // Opens a waiting event of this id and type at once, as a double click on its message-box
    // entry does, and takes the entry away.
    void openEventAtOnce(const QString& id, int type);
    // Where the tray icon is (the tray icon's own geometry unless set; an empty rectangle
    // without a tray host) and where the mouse is.
    void setTrayGeometrySource(std::function<QRect()> source) { m_trayGeometry = std::move(source); }
    void setCursorSource(std::function<QPoint()> source) { m_cursor = std::move(source); }
    // Where media download progress goes: the message views' progress registry, which the
    // placeholders of downloading pictures and clips read; dropped while unset.
    void setProgressSink(std::function<void(const DownloadProgressData&)> sink)
    {
        m_progressSink = std::move(sink);
    }

    // MainWindowView
    void showMainWindow() override;
    void activateMainWindow() override;
    int presence() const override;
    ChatWindowView* ownAccountWindow() override;
    void openOwnAccountWindow(const QString& account, const QList<CMessage>& pending) override;
    void showGroupTip(const QString& text, int iconType, bool linkGroupDetails) override;
    void showOnlineToast(const QString& systemId, const QString& userId, const QString& text,
                         const QString& picturePath) override;
    void setFeedButtonPicture(const QString& path) override;
    void updateDownloadProgress(const DownloadProgressData& data) override;

    // TrayView
    void setTrayPicture(const TrayPicture& picture) override;
    void setTrayBlank() override;

private:
    void updateViews();

    KovMainWindow* m_window;
    NoticeSoundPlayer* m_player;
    PendingEvents* m_events;
    std::unique_ptr<PanelListViews> m_lists;
    NoticeListWidget* m_box = nullptr;
    std::function<QRect()> m_trayGeometry;
    std::function<QPoint()> m_cursor;
    std::function<void(const DownloadProgressData&)> m_progressSink;
    // The own-account short-message window, while open.
    std::unique_ptr<OwnAccountWindow> m_ownAccount;
};

}  // namespace KOVXU
