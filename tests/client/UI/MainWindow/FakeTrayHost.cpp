/*
 * Plays the tray side of a desktop on the session bus, so tray icons can register and be clicked
 * without a real panel. Starting opens a separate named connection, exports the watcher, claims
 * its name and moves it to its own thread. Registrations then arrive on that thread, while
 * itemService reads them under the same lock from the caller's thread. Clicks go to the first
 * registered item.
 */
#include "tests/client/UI/MainWindow/FakeTrayHost.h"

#include <QtCore/QMutexLocker>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusError>

namespace traytest {

namespace {

const char* const kConnection = "mirel-fake-tray-host";

QDBusConnection HostBus()
{
    return QDBusConnection(QString::fromLatin1(kConnection));
}

}  // namespace

QStringList FakeStatusNotifierWatcher::items() const
{
    QMutexLocker hold(&lock);
    return registered;
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service,
                                                           const QDBusMessage& message)
{
    // An item names either its bus name or its object path; Qt's items name a service of their own.
    const QString item = service.startsWith(QLatin1Char('/')) ? message.service() : service;
    {
        QMutexLocker hold(&lock);
        // Repeats are not filtered, and arrival order matters because itemService takes the first
        // entry.
        registered << item;
    }
}

bool FakeTrayHost::start()
{
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(kConnection));
    if (!bus.isConnected()) {
        qWarning("tray host: no session bus: %s", qPrintable(bus.lastError().message()));
        return false;
    }
    m_watcher = std::make_unique<FakeStatusNotifierWatcher>();
    // The object is exported before the name is claimed, so a client that sees the name appear
    // finds the object already there.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher.get(),
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        qWarning("tray host: the watcher object was refused: %s", qPrintable(bus.lastError().message()));
        return false;
    }
    // This fails when another connection already owns the name, as under a desktop with its own
    // tray.
    if (!bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        qWarning("tray host: the watcher's name was refused: %s", qPrintable(bus.lastError().message()));
        return false;
    }
    // Registered from here, answered from a thread of its own.
    m_watcher->moveToThread(&m_thread);
    // With its own event loop the watcher can answer a registration even while the calling thread
    // is blocked waiting for the reply.
    m_thread.start();
    return true;
}

FakeTrayHost::~FakeTrayHost()
{
    QDBusConnection bus = HostBus();
    bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    // The thread must have finished before the watcher is deleted, or a slot could still be
    // running on it.
    m_thread.quit();
    m_thread.wait();
    m_watcher.reset();
    m_listener.reset();
    QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
}

QString FakeTrayHost::itemService() const
{
    if (!m_watcher)
        return QString();
    const QStringList items = m_watcher->items();
    if (items.isEmpty())
        return QString();
    // The subscription waits until an item's bus name is known. If connecting fails the flag stays
    // false, and the next call tries again with a new listener.
    if (!m_listening) {
        auto* self = const_cast<FakeTrayHost*>(this);
        self->m_listener = std::make_unique<IconListener>();
        self->m_listening =
            HostBus().connect(items.first(), QStringLiteral("/StatusNotifierItem"),
                              QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("NewIcon"),
                              self->m_listener.get(), SLOT(onNewIcon()));
    }
    return items.first();
}

void FakeTrayHost::activate(int x, int y)
{
    QDBusMessage click = QDBusMessage::createMethodCall(itemService(), QStringLiteral("/StatusNotifierItem"),
                                                        QStringLiteral("org.kde.StatusNotifierItem"),
                                                        QStringLiteral("Activate"));
    click << x << y;
    // Sent without waiting, so the click may not have been handled when this returns.
    HostBus().asyncCall(click);
}

}  // namespace traytest
