// CFeed's media transfers: whether a feed's files are missing, the media file (or a video's
// thumbnail) over an HTTP session of the process-wide client on its thread pool, the big picture
// through the download service, and the blocking question whether the server still has a medium.
#include "client/core/ClientConfig.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RThreadPool.h"
#include "client/core/rcs/RcsHttpSession.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/KovSetting.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Transfer/DownloadService.h"
#include "client/services/OSE/OSEWorker.h"
#include "client/services/OSE/OSEWorkerInterface.h"

namespace {

constexpr int kMediaErr = 0;
constexpr int kMediaInf = 2;
const char kMediaAgent[] = "Mozilla/5.0";

// A running media download: the feed copy for the manager's completion and the session, which is
// closed once the transfer has reported.
struct MediaDownload
{
    CFeed* feed;
    Rcs::RHttpSession* session;
};

void MediaDownloadFinished(void* context, Rcs::RDownloadResult* result)
{
    auto* job = static_cast<MediaDownload*>(context);
    CFeedMgr::DownloadFinished(job->feed, result);
    Rcs::RHttpClient::Instance().CloseSession(job->session);
    delete job;
}

std::string StdText(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The CA file of [Tls] CaFile in "conf/config.ini" (empty: the system's store).
std::string ConfiguredCaFile()
{
    return StdText(ReadConfigString(QStringLiteral("Tls"), QStringLiteral("CaFile"), QString()));
}

}  // namespace

QString CFeed::MediaDownloadTarget(QString* url, int* type) const
{
    const CFeedData* part = m_own.feedType == 1 ? &m_own : m_own.feedType == 2 ? &m_origin : nullptr;
    if (!part)
        return QString();
    QString local;
    if (part->GetMediaType() == MultiMedia_Video) {
        *url = part->GetMedia().m_strThumbnailUrl;
        // The thumbnail's name comes from the server's id: only a safe id inside the user data
        // folder names a file.
        if (IsSafeFeedFileId(part->feedID)) {
            const QString path = GetSnapShootConvertPath() + part->feedID + QStringLiteral(".jpg");
            if (IsInUserDataFolder(path))
                local = path;
        }
    } else {
        *url = part->GetMediaUrl();
        local = part->GetFeedMediaFilePath();
    }
    *type = part->GetMediaType() == MultiMedia_Image ? 0 : 2;
    return local;
}

bool CFeed::IsMultiMediaFileNeedDownload() const
{
    const QString media = GetMediaFile();
    const QString thumbnail = m_own.GetMedia().m_strThumbnailFile;
    if (media.isEmpty())
        return false;
    if (!thumbnail.isEmpty() && !IsFileExist(thumbnail))
        return true;
    return !IsFileExist(media);
}

bool CFeed::IsBigImageFileNeedDownload() const
{
    const QString own = m_own.GetFeedBigImageFilePath();
    const QString origin = m_origin.GetFeedBigImageFilePath();
    if (own.isEmpty() && origin.isEmpty())
        return false;
    return !IsFileExist(own.isEmpty() ? origin : own);
}

void CFeed::DownloadMultiMediaFile() const
{
    const char* function = "CFeed::DownloadMultiMediaFile";
    QString url;
    int type = 0;
    const QString local = MediaDownloadTarget(&url, &type);
    if (url.isEmpty() || local.isEmpty())
        return;
    // The address comes from the feed's author: only the operator's own servers are asked.
    if (!UrlConfigMap::IsOperatorServerUrl(url)) {
        RCS_LOG(kMediaErr, function, "%s", "refused a media address on a server the operator did not name");
        return;
    }
    // A file on disk is not fetched again (and the session would not report).
    if (IsFileExist(local))
        return;
    url += QStringLiteral("&type=") + QString::number(type);
    OSEWorker* worker = OSEWorkerInterface::GetWorker();
    if (!worker) {
        RCS_LOG(kMediaErr, function, "%s", "Get OSEWorker is failed!");
        return;
    }
    Rcs::RHttpClient& client = Rcs::RHttpClient::Instance();
    Rcs::RHttpSession* session = client.CreateSession(kMediaAgent);
    if (!session) {
        RCS_LOG(kMediaErr, function, "%s", "Get HttpSession is failed!");
        return;
    }
    session->SetMethod(Rcs::kHttpGet);
    // The feed server's https certificate is checked against the configured CA, as the feed
    // requests' are.
    session->SetCaFile(ConfiguredCaFile());
    session->AddHeader("Authorization: ", StdText(worker->BuildAuth()));
    session->AddHeader("Accept: ", "*/*");
    session->AddHeader("Content-Type: ", "text/xml;UTF-8");
    session->AddHeader("Content-Length: ", "0");
    session->AddHeader("Connection: ", "Keep-Alive");
    session->AddHeader("Cache-Control: ", "no-cache");
    session->SetThreadPool(&Rcs::RThreadPool::Instance());
    auto* job = new MediaDownload{new CFeed(*this), session};
    session->SetFinishedCallback(MediaDownloadFinished, job);
    if (!session->DownloadFile(StdText(url), StdText(local), false)) {
        delete job->feed;
        delete job;
        client.CloseSession(session);
    }
}

bool CFeed::IsMediaFileInSvr() const
{
    const char* function = "CFeed::IsMediaFileInSvr";
    QString url = m_own.feedType == 1 ? m_own.GetMediaUrl() : m_origin.GetMediaUrl();
    bool exists = false;
    // The address comes from the feed's author: the question, which carries the account's
    // authorisation, goes only to the operator's own servers.
    if (!url.isEmpty() && !UrlConfigMap::IsOperatorServerUrl(url)) {
        RCS_LOG(kMediaErr, function, "%s", "refused a media address on a server the operator did not name");
        url.clear();
    }
    if (!url.isEmpty()) {
        url += QStringLiteral("&type=2");
        Rcs::RHttpClient& client = Rcs::RHttpClient::Instance();
        KovSetting* settings = KovSetting::GetInstance();
        Rcs::RProxySetting proxy;
        const qint32 proxyType = settings->GetProxyType();
        ProxyInfo info;
        if (proxyType == 1 && settings->GetProxyInfo(info)) {
            proxy.type = 1;
            proxy.host = info.server;
            proxy.port = info.port;
            proxy.user = info.userName;
            proxy.password = info.password;
            client.SetProxy(proxy);
        } else if (proxyType == 4) {
            proxy.type = 2;
            proxy.port = 0;
            client.SetProxy(proxy);
        } else if (proxyType == 0) {
            // No proxy chosen: sessions go direct again.
            client.SetProxy(proxy);
        }
        OSEWorker* worker = OSEWorkerInterface::GetWorker();
        if (!worker) {
            RCS_LOG(kMediaErr, function, "%s", "Get OSEWorker is failed!");
        } else if (Rcs::RHttpSession* session = client.CreateSession(kMediaAgent)) {
            session->SetMethod(Rcs::kHttpGet);
            session->SetCaFile(ConfiguredCaFile());
            session->AddHeader("Authorization: ", StdText(worker->BuildAuth()));
            exists = session->QueryUrlFileExists(StdText(url));
            client.CloseSession(session);
        } else {
            RCS_LOG(kMediaErr, function, "%s", "Get HttpSession is failed!");
        }
    }
    if (!exists)
        RCS_LOG(kMediaInf, function, " FeedID: %s is not exist or URL is empty!",
                m_own.feedID.toUtf8().constData());
    return exists;
}

int CFeed::DownloadBigImageFile() const
{
    const CFeedData& part = m_own.GetFeedClass() == 1 ? m_origin : m_own;
    const QString url = part.GetMediaUrl();
    const QString local = part.GetFeedBigImageFilePath();
    if (url.isEmpty() || local.isEmpty() || IsFileExist(local))
        return 0;
    CDownloadService* service = CDownloadService::GetInstance();
    if (service->IsUrlDownloading(url, local))
        return 0;
    auto* copy = new CFeed(*this);
    if (service->DownloadFile(2, url, local, TransferContext::Make(kFeedMediaDownloadKind, copy), QString(),
                              -1) != 0)
        delete copy;
    return 0;
}
