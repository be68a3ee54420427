// A StatusNotifier host for the tray tests, in the test process: it owns the watcher's name on
// the session bus (on a connection and a thread of its own, so that the program's blocking calls
// to it are answered), says that a host is registered, records the items that register, and
// acts on an item as a desktop's tray would: a click (Activate) and the icon changes it hears of.
#pragma once

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <atomic>
#include <memory>

namespace traytest {

class FakeStatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const;

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString& service) { Q_UNUSED(service); }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

public:
    // Filled on the host's thread, read by the test.
    mutable QMutex lock;
    QStringList registered;  // "sender service" of each registration
};

// Counts the item's NewIcon signals.
class IconListener : public QObject
{
    Q_OBJECT
public:
    std::atomic<int> newIcons{0};
public slots:
    void onNewIcon() { ++newIcons; }
};

class FakeTrayHost
{
public:
    // Takes the watcher's name; false when the session bus or the name is not to be had.
    bool start();
    ~FakeTrayHost();

    // The registered item's bus name and service ("" until one registered).
    QString itemService() const;
    // A click on the item at (x, y), sent without waiting for the answer.
    void activate(int x, int y);
    int newIcons() const { return m_listener ? m_listener->newIcons.load() : 0; }

private:
    QThread m_thread;
    std::unique_ptr<FakeStatusNotifierWatcher> m_watcher;
    std::unique_ptr<IconListener> m_listener;
    bool m_listening = false;
};

}  // namespace traytest
