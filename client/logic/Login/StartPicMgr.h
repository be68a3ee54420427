// The two pictures of the login page: the page's background and the one shown while a login runs.
// They are the built-in pair below the skin's background folder, or a pair the portal server
// publishes for a period of days, cached in the public database folder and named in the global
// SysConfig table ("StartPic0", "StartPic1", "timestamp", "valid_start", "valid_end").
//
// Init (GUI thread) picks the cached pair when both files exist and the period covers today. Once
// per process StartQuery runs the query on the manager's own thread: it asks the portal for the
// current pair and downloads it into the cache when it changed. The downloads and the HTTP
// exchange run on that thread; the SysConfig writes and the switch to the new pair are handed to
// the GUI thread, which owns the database connections. Folder and names are read and written only
// under the lock, so the path getters always see a matching folder and name.
#pragma once

#include "client/core/rcs/RMutex.h"
#include "client/core/rcs/RThread.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QObject;

class StartPicMgr : public Rcs::RThread
{
public:
    // The process-wide manager, created on the first call on the GUI thread and destroyed at exit.
    static StartPicMgr* GetInstance();

    // A manager of its own (tests); the program uses GetInstance. Construct on the GUI thread.
    StartPicMgr();
    ~StartPicMgr() override;

    // Chooses between the built-in and the cached pair (GUI thread, before the first path).
    void Init();
    // Folder + name 0 (the login page) and folder + name 1 (during a login), read together.
    QString GetStartBackground0();
    QString GetStartBackground1();

    // Starts the query thread; only the first call does anything. GUI thread.
    void StartQuery();
    // Ends a query in progress (its exchange fails at once) and waits for its thread; a stopped
    // query hands nothing over. The program calls it before it tears down, since the thread uses
    // the settings and the HTTP library, which go at exit. GUI thread.
    void StopQuery() { Terminate(0); }
    // The thread function: runs the query once with the manager given as argument; 0.
    static unsigned int OnQueryPic(void* manager);

    // Test seams: the local date that Init compares with the period (default: today), and the
    // folders (default: the skin's background folder and the public database folder).
    void SetTodayForTesting(std::function<QDate()> today) { m_today = std::move(today); }
    void SetFoldersForTesting(const QString& builtIn, const QString& cache);

    // The query answer: each field is null when the document lacks it.
    struct QueryAnswer
    {
        QString resUrl, resLoginUrl, timestamp, validStart, validEnd;
    };
    // Reads the portal's answer document; false when it is no document.
    static bool ParseQueryAnswer(const QByteArray& body, QueryAnswer* answer);
    // The cache names of a pair: timestamp + "_0." / "_01." + the extension of each URL's file
    // part. False (names untouched) when the timestamp or an extension could make a name that is
    // not one plain file name in the cache folder.
    static bool CacheNames(const QString& timestamp, const QString& url0, const QString& url1, QString* name0,
                           QString* name1);

    static constexpr const char* kDefaultName0 = "Background_0.png";
    static constexpr const char* kDefaultName1 = "Background_01.png";
    static constexpr const char* kQueryPath = "/webportal/images/dynamic/ueStartInterfacePC.xml";

private:
    struct DownloadedPair
    {
        QString name0, name1, timestamp, validStart, validEnd;
    };

    void QueryPic();
    void Download();
    // GUI thread: stores the five keys and switches to the new pair when the rule allows it.
    void ApplyDownloadedPair(const DownloadedPair& pair);
    // GUI thread: applies the pair the query thread left, if any.
    void ApplyPendingPair();
    QString BuiltInFolder() const;
    QString CacheFolder() const;

    Rcs::RMutex m_lock;
    QString m_folder;
    QString m_name0 = QLatin1String(kDefaultName0);
    QString m_name1 = QLatin1String(kDefaultName1);
    QString m_validStart, m_validEnd;
    QString m_url0, m_url1;
    QString m_timestamp;

    QString m_builtInFolder, m_cacheFolder;  // empty: the program's folders
    std::function<QDate()> m_today;
    bool m_queryStarted = false;
    // The downloaded pair waiting for the GUI thread (under m_lock).
    bool m_pairPending = false;
    DownloadedPair m_pendingPair;
    // Lives on the GUI thread; the query thread leaves the pair in m_pendingPair and posts a plain
    // event to it, which takes the pair under m_lock and stores it. The pair goes through the
    // lock, not through the event, so the hand-over is ordered by a lock that race checkers see.
    std::unique_ptr<QObject> m_gui;
};
