#include "client/logic/Login/StartPicMgr.h"

#include "client/core/ClientConfig.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsHttpSession.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBSysConfig.h"
#include "client/services/AAS/XMLHttpTransport.h"
#include "xml/CXML.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>

namespace {

const char kStartPicFn[] = "StartPicMgr";
#define STARTPIC_LOG(level, ...) RCS_LOG((level), kStartPicFn, __VA_ARGS__)

const char kAgent[] = "Mozilla/5.0";
const int kQueryTimeoutMs = 30000;

QString StoredValue(const char* key)
{
    ConfigPair pair;
    DBSysConfig::DB_Config_GetConfig(QString::fromLatin1(key), pair);
    return pair.second;
}

// The extension of the URL's file part: the characters after its last dot, empty without one.
QString UrlExtension(const QString& url)
{
    const QString file = QUrl(url).fileName();
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString(QLatin1String("")) : file.mid(dot + 1);
}

// The server's timestamp and extensions become parts of a file name in the cache folder: only
// letters, digits and "_", "-" (and "." inside the timestamp) are accepted, so a name never
// leaves that folder or hides as a dot file.
bool IsSafeNamePart(const QString& text, bool allowDot)
{
    if (text.size() > 64)
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                        u == '_' || u == '-' || (allowDot && u == '.');
        if (!ok)
            return false;
    }
    return !text.startsWith(QLatin1Char('.'));
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// One synchronous download that overwrites the target, with the headers the picture server expects;
// a set `stop` ends it as a failure. The address comes from the portal's document: only the
// operator's own servers are asked (an https one checked against the configured CA), anything else
// is a failed download and the login page keeps its built-in pictures.
bool DownloadPicture(const QString& url, const QString& path, const std::atomic<bool>* stop)
{
    if (!UrlConfigMap::IsOperatorServerUrl(url)) {
        STARTPIC_LOG(1, "refused a picture on a server the operator did not name: %s",
                     url.left(200).toUtf8().constData());
        return false;
    }
    Rcs::RHttpSession session(kAgent);
    session.SetCaFile(Utf8(ReadConfigString(QStringLiteral("Tls"), QStringLiteral("CaFile"), QString())));
    session.SetAbortFlag(stop);
    session.AddHeader("Accept: ", "*/*");
    session.AddHeader("Content-Type: ", "text/xml;UTF-8");
    session.AddHeader("Content-Length: ", "0");
    session.AddHeader("Connection: ", "Keep-Alive");
    session.AddHeader("Cache-Control: ", "no-cache");
    session.SetTimeout(kQueryTimeoutMs);
    return session.DownloadFile(Utf8(url), Utf8(path), true);
}

}  // namespace

StartPicMgr* StartPicMgr::GetInstance()
{
    static std::unique_ptr<StartPicMgr> instance(new StartPicMgr);
    return instance.get();
}

namespace {

// The GUI-thread side of a manager: a posted event applies the pair the query thread left.
class PairReceiver : public QObject
{
public:
    explicit PairReceiver(std::function<void()> apply) : m_apply(std::move(apply)) {}

protected:
    void customEvent(QEvent*) override { m_apply(); }

private:
    std::function<void()> m_apply;
};

}  // namespace

StartPicMgr::StartPicMgr() : m_gui(new PairReceiver([this] { ApplyPendingPair(); }))
{
    m_folder = BuiltInFolder();
    SetThreadProc(&StartPicMgr::OnQueryPic, this);
}

StartPicMgr::~StartPicMgr()
{
    // The query thread uses the members; it ends before they go.
    Terminate(0);
    m_gui.reset();
}

void StartPicMgr::SetFoldersForTesting(const QString& builtIn, const QString& cache)
{
    RMutexGuard guard(&m_lock);
    m_builtInFolder = builtIn;
    m_cacheFolder = cache;
    m_folder = BuiltInFolder();
}

QString StartPicMgr::BuiltInFolder() const
{
    return m_builtInFolder.isEmpty() ? GetSkinBackgroundDir() : m_builtInFolder;
}

QString StartPicMgr::CacheFolder() const
{
    return m_cacheFolder.isEmpty() ? GetPublicDBDir() : m_cacheFolder;
}

void StartPicMgr::Init()
{
    RCS_FUNC_TRACE("StartPicMgr::Init");
    {
        RMutexGuard guard(&m_lock);
        m_folder = BuiltInFolder();
        m_name0 = QLatin1String(kDefaultName0);
        m_name1 = QLatin1String(kDefaultName1);
    }
    const QString name0 = StoredValue("StartPic0");
    const QString name1 = StoredValue("StartPic1");
    const QString cache = CacheFolder();
    if (name0.isEmpty() || name1.isEmpty() || !QFile::exists(cache + name0) || !QFile::exists(cache + name1))
        return;
    STARTPIC_LOG(2, "%s", "File exist.");
    const QString timestamp = StoredValue("timestamp");
    if (!timestamp.isEmpty()) {
        RMutexGuard guard(&m_lock);
        m_timestamp = timestamp;
        STARTPIC_LOG(2, "timestamp %s.", timestamp.toUtf8().constData());
    }
    const QString validStart = StoredValue("valid_start");
    const QString validEnd = StoredValue("valid_end");
    if (validStart.isEmpty() || validEnd.isEmpty()) {
        STARTPIC_LOG(2, "%s", "valid empty.");
        return;
    }
    const QDate today = m_today ? m_today() : QDate::currentDate();
    const QString todayText = today.toString(QStringLiteral("yyyyMMdd"));
    if (validStart <= todayText && todayText <= validEnd) {
        STARTPIC_LOG(2, "%s", "valid ok.");
        RMutexGuard guard(&m_lock);
        m_folder = cache;
        m_name0 = name0;
        m_name1 = name1;
    } else {
        STARTPIC_LOG(2, "%s", "valid faile.");
    }
}

QString StartPicMgr::GetStartBackground0()
{
    QString path;
    {
        RMutexGuard guard(&m_lock);
        path = m_folder + m_name0;
    }
    STARTPIC_LOG(2, "start background 0: %s", path.toUtf8().constData());
    return path;
}

QString StartPicMgr::GetStartBackground1()
{
    QString path;
    {
        RMutexGuard guard(&m_lock);
        path = m_folder + m_name1;
    }
    STARTPIC_LOG(2, "start background 1: %s", path.toUtf8().constData());
    return path;
}

void StartPicMgr::StartQuery()
{
    if (m_queryStarted)
        return;
    m_queryStarted = true;
    if (!Start())
        STARTPIC_LOG(0, "%s", "cannot start the start-picture query thread");
}

unsigned int StartPicMgr::OnQueryPic(void* manager)
{
    if (manager)
        static_cast<StartPicMgr*>(manager)->QueryPic();
    return 0;
}

void StartPicMgr::QueryPic()
{
    const QString url = UrlConfigMap::GetPortalURL() + QLatin1String(kQueryPath);
    XMLHttpTransport transport(QString::fromLatin1(kAgent));
    transport.SetTimeout(kQueryTimeoutMs);
    // A program that ends does not wait for the time-out of a server that does not answer.
    transport.SetAbortFlag(StopRequestFlag());
    QByteArray body;
    const int status = transport.request(url, QByteArray(), body, XMLHttpTransport::kGet);
    if (status != 200 || body.isEmpty()) {
        STARTPIC_LOG(1, "start picture query: status %d", status);
        return;
    }
    QueryAnswer answer;
    if (!ParseQueryAnswer(body, &answer)) {
        STARTPIC_LOG(1, "%s", "start picture query: the answer is no document");
        return;
    }
    const QString newTimestamp = answer.timestamp;
    {
        RMutexGuard guard(&m_lock);
        if (!answer.resUrl.isNull())
            m_url0 = answer.resUrl;
        if (!answer.resLoginUrl.isNull())
            m_url1 = answer.resLoginUrl;
        if (!answer.validStart.isNull())
            m_validStart = answer.validStart;
        if (!answer.validEnd.isNull())
            m_validEnd = answer.validEnd;
    }
    bool needed = false;
    {
        RMutexGuard guard(&m_lock);
        const QString cache = CacheFolder();
        needed =
            newTimestamp != m_timestamp || !QFile::exists(cache + m_name0) || !QFile::exists(cache + m_name1);
        if (needed)
            m_timestamp = newTimestamp;
    }
    if (needed)
        Download();
}

bool StartPicMgr::ParseQueryAnswer(const QByteArray& body, QueryAnswer* answer)
{
    CXML doc;
    if (!doc.SetDoc(body.constData()))
        return false;
    auto read = [&doc](const char* path, QString& out) {
        std::string value;
        if (doc.GetDataByPath(path, value))
            out = QString::fromUtf8(value.data(), static_cast<int>(value.size()));
        if (out.isNull() && doc.FindByPath(path))
            out = QLatin1String("");
    };
    *answer = QueryAnswer();
    read("/root/resUrl", answer->resUrl);
    read("/root/resLoginUrl", answer->resLoginUrl);
    read("/root/timestamp", answer->timestamp);
    read("/root/validStart", answer->validStart);
    read("/root/validEnd", answer->validEnd);
    return true;
}

bool StartPicMgr::CacheNames(const QString& timestamp, const QString& url0, const QString& url1,
                             QString* name0, QString* name1)
{
    const QString ext0 = UrlExtension(url0);
    const QString ext1 = UrlExtension(url1);
    if (!IsSafeNamePart(timestamp, true) || !IsSafeNamePart(ext0, false) || !IsSafeNamePart(ext1, false))
        return false;
    *name0 = timestamp + QLatin1String("_0.") + ext0;
    *name1 = timestamp + QLatin1String("_01.") + ext1;
    return true;
}

void StartPicMgr::Download()
{
    QString url0, url1;
    DownloadedPair pair;
    {
        RMutexGuard guard(&m_lock);
        url0 = m_url0;
        url1 = m_url1;
        pair.timestamp = m_timestamp;
        pair.validStart = m_validStart;
        pair.validEnd = m_validEnd;
    }
    if (!CacheNames(pair.timestamp, url0, url1, &pair.name0, &pair.name1)) {
        STARTPIC_LOG(0, "%s", "start picture query: timestamp or extension is no safe file name part");
        return;
    }
    const QString cache = CacheFolder();
    // The cache folder with all its parents: on a first start the user data root may not exist.
    if (!QDir().mkpath(cache)) {
        STARTPIC_LOG(1, "%s", "start picture cache folder cannot be made");
        return;
    }
    const bool ok0 = !url0.isEmpty() && DownloadPicture(url0, cache + pair.name0, StopRequestFlag());
    const bool ok1 = !url1.isEmpty() && DownloadPicture(url1, cache + pair.name1, StopRequestFlag());
    if (url0.isEmpty() || url1.isEmpty() || !ok0 || !ok1) {
        STARTPIC_LOG(1, "%s", "start picture download incomplete");
        return;
    }
    if (IsStopRequested())
        return;
    // The database connections belong to the GUI thread: the writes and the switch run there.
    {
        RMutexGuard guard(&m_lock);
        m_pendingPair = pair;
        m_pairPending = true;
    }
    QCoreApplication::postEvent(m_gui.get(), new QEvent(QEvent::User));
}

void StartPicMgr::ApplyPendingPair()
{
    DownloadedPair pair;
    {
        RMutexGuard guard(&m_lock);
        if (!m_pairPending)
            return;
        pair = m_pendingPair;
        m_pairPending = false;
    }
    ApplyDownloadedPair(pair);
}

void StartPicMgr::ApplyDownloadedPair(const DownloadedPair& pair)
{
    const QList<ConfigPair> rows = {
        {QStringLiteral("StartPic0"), pair.name0},     {QStringLiteral("StartPic1"), pair.name1},
        {QStringLiteral("timestamp"), pair.timestamp}, {QStringLiteral("valid_start"), pair.validStart},
        {QStringLiteral("valid_end"), pair.validEnd},
    };
    const bool insert = StoredValue("StartPic0").isEmpty();
    for (const ConfigPair& row : rows) {
        if (insert)
            DBSysConfig::DB_Config_SaveSingleConfig(row);
        else
            DBSysConfig::DB_Config_UpdateSingleConfig(row);
    }

    RMutexGuard guard(&m_lock);
    const bool bothDownloaded =
        m_name0 != QLatin1String(kDefaultName0) && m_name1 != QLatin1String(kDefaultName1);
    if (bothDownloaded && pair.name0 != m_name0 && pair.name1 != m_name1) {
        const QString cache = CacheFolder();
        QFile::remove(cache + m_name0);
        QFile::remove(cache + m_name1);
        m_name0 = pair.name0;
        m_name1 = pair.name1;
        m_folder = cache;
    }
}
