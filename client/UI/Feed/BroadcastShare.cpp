/*
 * Shows whether a microblog account is bound, runs the binding, and posts a broadcast to the
 * microblog before the composer publishes it. The row reaches the microblog service, the browser
 * and the dialogs through BroadcastShareServices, so these can be replaced together. A press on
 * the unbound tip, or the feed manager's request, leads to StartBindFlow; after the web page way,
 * the refreshed platform list comes back through PlatListCallback and turns the row. A send enters
 * at BeginShare, which marks the share as pending and queues the pieces, and slot_SinaSendState
 * lets the composer publish on the first success.
 */
#include "client/UI/Feed/BroadcastShare.h"

#include "client/core/MissingServices.h"

#include "client/UI/Dialog/BindMobileDlg.h"
#include "client/UI/Dialog/IEBrowseDlg.h"
#include "client/UI/Feed/FeedText.h"
#include "client/core/KovAuthMgr.h"
#include "client/core/KovEventMgr.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Login/CUser.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "client/services/Microblog/MicroblogServer.h"

#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

namespace KOVXU {

namespace {

BroadcastShareServices* g_services = nullptr;

const char kBoundTip[] = "分享到微博";
const char kUnboundTip[] = "您尚未绑定微博，点击此马上绑定！";
const int kSendFailed = 3;

}  // namespace

// ---- services

BroadcastShareServices* BroadcastShareServices::instance()
{
    return &InstalledServices(g_services, "KOVXU::BroadcastShareServices");
}

void BroadcastShareServices::setInstance(BroadcastShareServices* services)
{
    g_services = services;
}

bool BroadcastShareServices::HasRequester()
{
    return eLum::MicroblogServer::GetInstance().GetRequester() != nullptr;
}

int BroadcastShareServices::PostText(const QString& text)
{
    eLum::MicroblogRequester* requester = eLum::MicroblogServer::GetInstance().GetRequester();
    // Without a requester the result is -1, which ShareToSina handles like any other refusal.
    return requester ? requester->ReleaseServlet(GetNextSequenceId(), text) : -1;
}

int BroadcastShareServices::PostPicture(const QString& picturePath, const QString& text)
{
    eLum::MicroblogRequester* requester = eLum::MicroblogServer::GetInstance().GetRequester();
    return requester ? requester->ReleaseServletPic(GetNextSequenceId(), picturePath, text) : -1;
}

eLum::MicroblogPlatList* BroadcastShareServices::PlatList()
{
    return eLum::MicroblogServer::GetInstance().GetPlatList();
}

void BroadcastShareServices::QueryPlatList()
{
    eLum::MicroblogServer::GetInstance().QueryPlatList();
}

QString BroadcastShareServices::OAuthUrl()
{
    const QString token =
        eLum::MicroblogWorkInterface::GetWorker() ? KovAuthMgr::GetInstance().GetToken() : QString();
    return UrlConfigMap::GetMbPlatUrl() + QStringLiteral("servlet/getOauth2urlServlet?") +
           QStringLiteral("kovaccount=") + CUser::GetInstance()->GetUserID() + QStringLiteral("&kovtoken=") +
           token + QStringLiteral("&weiboid=SINA_WEIBO&terminalid=PC_TERMINAL");
}

bool BroadcastShareServices::ProbeBindPage(const QString& url)
{
    return IEBrowseDlg::PageAvailable(url);
}

bool BroadcastShareServices::BrowserOpen()
{
    return IEBrowseDlg::hasInstance();
}

void BroadcastShareServices::OpenBindPage(QWidget* parent, const QString& title, const QString& url)
{
    IEBrowseDlg::RunModal(parent, title, url);
}

void BroadcastShareServices::RunBindDialog(QWidget* parent)
{
    // The parent may go while the dialog runs (the program quits): the dialog goes with it.
    QPointer<BindMobileDlg> dialog = new BindMobileDlg(parent);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setBindType(BindMobileDlg::kBindMicroblog, QString());
    dialog->exec();
    // If the parent took the dialog with it, the QPointer is null here and delete does nothing; a
    // plain pointer would be deleted twice.
    delete dialog;
}

// ---- the row

BroadcastShare::BroadcastShare(QWidget* window, QCheckBox* shared, QLabel* tips, QLabel* logo,
                               BroadcastShareComposer* composer)
    : QObject(window), m_window(window), m_shared(shared), m_tips(tips), m_logo(logo), m_composer(composer)
{
    connect(this, &BroadcastShare::sig_BindMicroblog, this, &BroadcastShare::slot_BindMicroblog);
    CFeedMgr* feeds = CFeedMgr::GetInstance();
    connect(feeds, &CFeedMgr::sig_BindMicroblog, this, &BroadcastShare::slot_BindMicroblog);
    connect(feeds, &CFeedMgr::sig_UnBindMicroblog, this, &BroadcastShare::slot_UnBindMicroblog);
    connect(feeds, &CFeedMgr::sig_need_bindMicroblog, this, &BroadcastShare::OnBindMicroblog);
    connect(feeds, &CFeedMgr::sig_SinaSendState, this, &BroadcastShare::slot_SinaSendState);
    slot_BindMicroblog(false);
}

BroadcastShare::~BroadcastShare()
{
    // A listener registered by the bind flow and not yet called must not call a dead row. The
    // list may have been replaced since (the service restarted): only the current one is cleared.
    if (m_listenedList && m_listenedList == BroadcastShareServices::instance()->PlatList())
        m_listenedList->SetFirstListener(nullptr, nullptr);
}

bool BroadcastShare::wantsShare() const
{
    // The box keeps its tick while it is hidden, so the tick alone is not enough: ticked and then
    // unbound must give false.
    return m_bMicroblogBound && m_shared->isChecked();
}

void BroadcastShare::slot_BindMicroblog(bool bound)
{
    m_bMicroblogBound = bound;
    if (bound) {
        m_tips->removeEventFilter(this);
        m_tips->setText(QString::fromUtf8(kBoundTip));
        m_tips->setStyleSheet(QStringLiteral("color:#b0440a;font-size:12px;"));
        m_logo->setPixmap(QPixmap(QStringLiteral("../Resources/Skins_1/Icon/sina.png")));
        m_logo->show();
        m_shared->show();
    } else {
        m_tips->setMouseTracking(true);
        m_tips->removeEventFilter(this);  // installed once, however often the row turns
        m_tips->installEventFilter(this);
        m_tips->setText(QString::fromUtf8(kUnboundTip));
        m_tips->setStyleSheet(QStringLiteral("color:#508ECD;font-size:12px;"));
        m_logo->hide();
        m_shared->hide();
    }
}

void BroadcastShare::slot_UnBindMicroblog(bool success)
{
    // The flag tells whether the unbinding worked: true turns the row to unbound, false shows it
    // as bound.
    slot_BindMicroblog(!success);
}

void BroadcastShare::OnBindMicroblog()
{
    // The failed state comes first because StartBindFlow blocks while its dialog is open; the
    // composer would otherwise stay in its sending state until the dialog closes.
    m_composer->SetSendState(kSendFailed);
    StartBindFlow();
}

bool BroadcastShare::eventFilter(QObject* watched, QEvent* event)
{
    // The result is turned round: when nothing was opened, true ends the press here; after a flow
    // that ran, false lets the label have it too.
    if (watched == m_tips && event->type() == QEvent::MouseButtonPress && !m_bMicroblogBound)
        return !StartBindFlow();
    return QObject::eventFilter(watched, event);
}

bool BroadcastShare::StartBindFlow()
{
    BroadcastShareServices* services = BroadcastShareServices::instance();
    const QString url = services->OAuthUrl();
    if (services->ProbeBindPage(url)) {
        if (services->BrowserOpen())
            return false;
        RCS_LOG(3, "KOVXU::BroadcastShare::StartBindFlow", "opening the microblog authorisation page");
        const QPointer<BroadcastShare> self(this);
        services->OpenBindPage(m_window, QStringLiteral("绑定微博"), url);
        // The dialog has closed; the row may have gone with its window meanwhile.
        if (!self) {
            // Only locals may be used on this path, since the members are gone; the list is
            // refreshed without a listener.
            services->QueryPlatList();
            return true;
        }
        if (eLum::MicroblogPlatList* list = services->PlatList()) {
            // The listener is set before the query, so that the answer finds it; m_listenedList
            // remembers the list for the destructor.
            list->SetFirstListener(this, &BroadcastShare::PlatListCallback);
            m_listenedList = list;
        }
        services->QueryPlatList();
        return true;
    }
    // The page did not answer, so the program's own dialog is the fallback, provided the platform
    // is listed. This way registers no listener and does not ask for the list again; the row turns
    // when the feed manager reports the binding.
    eLum::MicroblogPlatList* list = services->PlatList();
    if (!list || !list->FindPlat(QString::fromLatin1(kPlatform)))
        return false;
    services->RunBindDialog(m_window);
    return true;
}

void BroadcastShare::PlatListCallback(void* context, eLum::MicroblogPlatList* list)
{
    static_cast<BroadcastShare*>(context)->onPlatListUpdated(list);
}

void BroadcastShare::onPlatListUpdated(eLum::MicroblogPlatList* list)
{
    if (!list)
        return;
    // Cleared before the signal goes out, so one registration brings one call. m_listenedList is
    // reset as well, or the destructor could clear a listener that someone else has set since.
    list->SetFirstListener(nullptr, nullptr);
    if (m_listenedList == list)
        m_listenedList = nullptr;
    // A list without the platform sends no signal, and the row keeps its look.
    if (const eLum::ThirdMicroblogInfo* sina = list->FindPlat(QString::fromLatin1(kPlatform)))
        emit sig_BindMicroblog(sina->IsBind());
}

bool BroadcastShare::BeginShare(const QString& text)
{
    // Set before posting, so that a success arriving early is not dropped by slot_SinaSendState.
    m_bSharePending = true;
    return ShareToSina(text);
}

bool BroadcastShare::ShareToSina(const QString& text)
{
    RCS_LOG(3, "KOVXU::BroadcastShare::ShareToSina", "start shared!--------------------------001");
    BroadcastShareServices* services = BroadcastShareServices::instance();
    if (!services->HasRequester()) {
        RCS_LOG(3, "KOVXU::BroadcastShare::ShareToSina", "shared sinaMicroblog failed!");
        m_composer->SetSendState(kSendFailed);
        return false;
    }
    QList<QByteArray> pieces;
    // The limit counts bytes, not characters, so the text is cut in its local 8-bit form and each
    // piece is turned back for posting.
    FeedText::splitForSina(FeedText::ToLocal8(text), FeedText::kSinaPieceBytes, pieces);
    const CMultiMediaInfo attachment = m_composer->ShareAttachment();
    // Only an image that is still a file on disk is posted; with voice, video or a deleted picture
    // the path stays empty and the text goes alone.
    const QString picture = attachment.GetType() == MultiMedia_Image && !attachment.m_strSrcFile.isEmpty() &&
                                    QFileInfo(attachment.m_strSrcFile).isFile()
                                ? attachment.m_strSrcFile
                                : QString();
    int queued = 0;
    // A picture without text gets one post of its own: the comparison adds 1 or 0, and the loop
    // below has nothing to do.
    if (pieces.isEmpty() && !picture.isEmpty())
        queued += services->PostPicture(picture, QString()) == eLum::MicroblogRequester::kQueued;
    // With a picture and three pieces, the picture goes out with piece 1, then pieces 2 and 3
    // follow as text. If piece 2 is refused, the loop ends with queued at 1 and piece 3 is not
    // tried, but the share still counts as started because piece 1 will bring a result.
    for (int i = 0; i < pieces.size(); ++i) {
        const QString piece = FeedText::FromLocal8(pieces[i]);
        const int result = (!picture.isEmpty() && i == 0) ? services->PostPicture(picture, piece)
                                                          : services->PostText(piece);
        if (result != eLum::MicroblogRequester::kQueued) {
            RCS_LOG(3, "KOVXU::BroadcastShare::ShareToSina", "piece %d of %d not queued: %d", i + 1,
                    static_cast<int>(pieces.size()), result);
            break;
        }
        ++queued;
    }
    if (queued == 0) {
        // No result comes for a request that was never queued: without this the window would
        // stay in its sending state with its controls off.
        RCS_LOG(3, "KOVXU::BroadcastShare::ShareToSina", "shared sinaMicroblog failed!");
        m_composer->SetSendState(kSendFailed);
        return false;
    }
    return true;
}

void BroadcastShare::slot_SinaSendState(eLum::EM_SINA_SEND_STATU state)
{
    if (state == eLum::SINA_FAILED) {
        RCS_LOG(3, "KOVXU::BroadcastShare::slot_SinaSendState",
                "------------ Send to Sina is err 001-----------");
        m_composer->SetSendState(kSendFailed);
        return;
    }
    if (!m_bSharePending)
        return;
    // Cleared before publishing: of three queued pieces, the first success publishes and the other
    // two return above.
    m_bSharePending = false;
    m_composer->PublishAfterShare();
}

}  // namespace KOVXU
