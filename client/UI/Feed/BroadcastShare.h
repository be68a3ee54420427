// The broadcast window's microblog row: whether the user's microblog account ("SINA_WEIBO") is
// bound, the bind flow when it is not, and the share of a broadcast to the microblog before it is
// published on the feed server.
//
// The row lives on three widgets of the window's form: the box "checkBox_Shared", the tip
// "label_ShareTips" and the icon "label_ShareLog". Bound, the tip reads "分享到微博" beside
// the icon and the box; not bound, the tip is a link ("您尚未绑定微博，点击此马上绑定！") that
// starts the bind flow on a mouse press, and box and icon are hidden (the box keeps its tick).
//
// States of a share:
//   idle          -> BeginShare: share pending set, the text posted to the microblog in pieces of
//                    at most 280 bytes ("(k/n)" numbered), a picture with the first one.
//   posted        -> slot_SinaSendState(success) with share pending set: pending cleared, the
//                    composer publishes the broadcast (once, however many pieces succeed);
//                    slot_SinaSendState(failure): send state 3, pending stays set, so a later
//                    piece's success still publishes.
//   not queued    -> no requester, or no request could be queued: send state 3 at once (no result
//                    would ever arrive and the window would stay in its sending state).
// The feed manager asking for a new binding (OnBindMicroblog) shows state 3, then the bind flow.
//
// Bind flow: the gateway's authorisation page is probed (GET, browser user agent, 10 s); when it
// is there it opens in the web page dialog (one at a time; each dialog has a cookie jar of its
// own, so no earlier login carries over) and, when the dialog has closed, the platform list is
// asked for again with this row as the list's first listener, used once (onPlatListUpdated).
// Otherwise the program's bind dialog opens in microblog mode, when the platform is listed.
// The authorisation address carries the login token: neither it nor the whole address is logged.
//
// GUI thread only. The feed manager's results arrive there as signals.
#pragma once

#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Message/CMultiMediaInfo.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QCheckBox;
class QLabel;
class QWidget;

namespace eLum {
class MicroblogPlatList;
}  // namespace eLum

namespace KOVXU {

// What the row asks of the composer that owns it.
class BroadcastShareComposer
{
public:
    virtual ~BroadcastShareComposer() = default;
    // The picture, voice or video the broadcast carries (type 0 without one).
    virtual CMultiMediaInfo ShareAttachment() const = 0;
    // The composer's send state: 3 shows a failed send and gives the controls back.
    virtual void SetSendState(int state) = 0;
    // Publishes the broadcast on the feed server exactly as a send without share does (the
    // composer's text with mentions as typed and a copy of the attachment).
    virtual void PublishAfterShare() = 0;
};

// What the row asks of the rest of the program; tests replace it.
class BroadcastShareServices
{
public:
    virtual ~BroadcastShareServices() = default;

    // The object in use, which the program's wiring installs (a window that finds none stops
    // the program). The caller keeps ownership of what it sets; null removes it.
    static BroadcastShareServices* instance();
    static void setInstance(BroadcastShareServices* services);

    // Whether the microblog service has its requester (it is started).
    virtual bool HasRequester();
    // A text post, and a picture post with its text, through the requester with a new sequence
    // id: 2 when queued (the result comes as the feed manager's send state), else the refusal.
    virtual int PostText(const QString& text);
    virtual int PostPicture(const QString& picturePath, const QString& text);
    // The service's platform list (null when the service is stopped), and its refresh.
    virtual eLum::MicroblogPlatList* PlatList();
    virtual void QueryPlatList();
    // The authorisation address: gateway, user id and the login token held for the microblog
    // worker (empty without a worker).
    virtual QString OAuthUrl();
    // Whether the address answers below 400 to a GET with the user agent "Mozilla/5.0" within
    // 10 s; false without an HTTP client or session.
    virtual bool ProbeBindPage(const QString& url);
    // Whether a web page dialog is open.
    virtual bool BrowserOpen();
    // The web page dialog titled title, window-modal over parent, on url until the user closes it.
    virtual void OpenBindPage(QWidget* parent, const QString& title, const QString& url);
    // The program's bind dialog in microblog mode, window-modal over parent, until it closes.
    virtual void RunBindDialog(QWidget* parent);
};

class BroadcastShare : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kPlatform = "SINA_WEIBO";

    // Works on the window's row widgets; installs nothing until the first row display, which it
    // does at once (not bound). Connects the feed manager's microblog signals. The window, the
    // widgets and the composer must outlive the object (the window's child).
    BroadcastShare(QWidget* window, QCheckBox* shared, QLabel* tips, QLabel* logo,
                   BroadcastShareComposer* composer);
    ~BroadcastShare() override;

    bool microblogBound() const { return m_bMicroblogBound; }
    bool sharePending() const { return m_bSharePending; }
    // Whether a send shares: bound and the box ticked.
    bool wantsShare() const;

    // A shared send: sets share pending, then ShareToSina. False when nothing could be queued (the
    // failure state is then shown).
    bool BeginShare(const QString& text);
    // Posts text (mentions without "@") and the composer's picture to the microblog.
    bool ShareToSina(const QString& text);

    // The platform list's first listener, registered by the bind flow: clears itself and, when
    // the platform is listed, emits sig_BindMicroblog with its bound flag.
    void onPlatListUpdated(eLum::MicroblogPlatList* list);

signals:
    void sig_BindMicroblog(bool bound);

public slots:
    void slot_BindMicroblog(bool bound);
    void slot_UnBindMicroblog(bool success);
    void OnBindMicroblog();
    void slot_SinaSendState(eLum::EM_SINA_SEND_STATU state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bind flow; false when it stopped early (nothing was opened).
    bool StartBindFlow();
    static void PlatListCallback(void* context, eLum::MicroblogPlatList* list);

    QPointer<QWidget> m_window;
    QCheckBox* m_shared;
    QLabel* m_tips;
    QLabel* m_logo;
    BroadcastShareComposer* m_composer;
    eLum::MicroblogPlatList* m_listenedList = nullptr;
    bool m_bMicroblogBound = false;
    bool m_bSharePending = true;
};

}  // namespace KOVXU
