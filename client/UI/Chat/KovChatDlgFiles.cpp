// The chat window's person-to-person file transfers: choosing and offering files (at most five
// offers under way, a queue behind them), answering invitations with resume records, the
// accepted, progress and closed notices, and the window-wide ends. The states are listed at the
// top of KovChatDlg.h.
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QTimer>

namespace KOVXU {

namespace {

// Places for offers with a live session, held in m_vecFtRunning. Further files go to m_vecFtQueued
// under a locally made key, and FileTsCheckin moves them up as places come free.
constexpr int kMaxRunningOffers = 5;

ChatWindowServices* Ft()
{
    return ChatWindowServices::instance();
}

QString FtText(const char* text)
{
    return QString::fromUtf8(text);
}

QString Dq(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Text that is not a whole unsigned number counts as 0, so "" and "abc" both give 0. Where 0 must
// differ from unreadable text, parse directly as RecvFtStateNotify does.
unsigned long Decimal(const QString& text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    return ok ? static_cast<unsigned long>(value) : 0;
}

QString ServerTimeText()
{
    QDateTime now = GetServerDateTime();
    // Without a valid server time the local clock is used, so a notice still carries a time.
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The part after the last back slash, else after the last slash; empty when neither is there.
QString LocalNameOf(const QString& path)
{
    int cut = path.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        cut = path.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : path.mid(cut + 1);
}

}  // namespace

// ---- Choosing and offering ------------------------------------------------------------------

bool KovChatDlg::CanSendFile()
{
    // The first refusal that applies is the one shown. The offline and secretary tests come first
    // because they need no look at the friend's status, and the client type counts only once the
    // status itself has not ruled the transfer out.
    ChatWindowServices* services = Ft();
    QString refusal;
    int status = 8;
    if (services->IsOffline()) {
        refusal = FtText("您已经处于离线状态，暂时无法发送文件，请上线后再次尝试！");
    } else if (services->IsSecretary(m_target)) {
        refusal = FtText("请不要向小秘书发送文件哟！");
    } else {
        status = services->PeerFriendStatus(m_target);
        if (status == 6 || status == 8)
            refusal = FtText("对方已经处于离线状态，暂时无法发送文件！");
        else if (status == 10)
            refusal = FtText("对方处于短信在线状态，无法发送文件！");
        else if (services->PeerClientType(m_target) == 1)
            refusal = FtText("对方使用手机登录，无法发送文件！");
    }
    if (refusal.isEmpty())
        return true;
    ftShow(refusal);
    return false;
}

QStringList KovChatDlg::onSelectLocalFile()
{
    return Ft()->ChooseFilesToSend(this);
}

void KovChatDlg::slotfileTransferRequested(const QStringList& paths)
{
    // The peer is checked once for the whole batch, so a refusal is shown once and not per file.
    // Each path then passes its own checks: with nothing running, seven good files whose offers
    // all succeed give five running and two queued.
    if (!CanSendFile())
        return;
    for (const QString& path : paths)
        onFileTsFileSelected(path);
}

void KovChatDlg::SetNoticeByFt()
{
    msgWidget->show();
    msgWidget->showWarningTip(FtText("暂时不支持文件夹传输！"), true);
    // The tip stands for two seconds before SetNotice takes over. Passing this as the timer's
    // context drops the call if the window is destroyed in the meantime.
    QTimer::singleShot(2000, this, &KovChatDlg::SetNotice);
}

void KovChatDlg::onFileTsFileSelected(const QString& path)
{
    // m_mapFtName holds one entry per session, keyed by session id, so a path has to be looked for
    // among the values.
    for (const QString& listed : m_mapFtName) {
        if (listed == path) {
            ftShow(FtText("文件“") + path + FtText("”正在发送，不能重复发送。"));
            return;
        }
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const qint64 length = file.size();
        file.close();
        if (length < 1) {
            ftShow(Dq(filetransfer::LastComponent(path)) + FtText("为空文件，无法发送，请您重新选择文件。"));
            return;
        }
        const int limit = Ft()->MaxFileSizeMb();
        // The division drops the remainder: with a limit of 100, a file of 100 MB and a few bytes
        // still gives 100 and passes, while one of 101 MB is refused.
        if (length / 1048576 > limit) {
            Ft()->ShowTip(this, FtText("提示"),
                          FtText("您选择的文件太大，超过限制！") + FtText("选择文件不能超过") +
                              Dq(QString::number(limit) + QStringLiteral("MB")),
                          2);
            return;
        }
    }
    // With no free place the file only gets a row and a key of its own; no offer is sent until
    // FileTsCheckin reaches it. An empty key means it was not queued.
    if (m_vecFtRunning.size() >= kMaxRunningOffers) {
        QString key;
        WaitSendFileInvite(path, key);
        if (!key.isEmpty())
            m_vecFtQueued.append(qMakePair(path, key));
        return;
    }
    QString id;
    SendFileInvite(path, id);
    // Only an offer that went out holds a place: a failed or held one would keep it for good.
    if (!id.isEmpty())
        m_vecFtRunning.append(qMakePair(path, id));
}

// Sends the offer at once or holds it while m_iFileSendNetState is 0. sessionId is filled only
// when the offer was answered with "0"; it stays empty when the user is offline, the offer is held
// or the request is refused, and callers use that to decide whether a place is taken.
void KovChatDlg::SendFileInvite(const QString& path, QString& sessionId)
{
    MessageSendFile request;
    request.m_strFrom = Ft()->MyUserId() + GetZorvclientXmppDomain();
    request.m_strTo = peerAddress();
    request.m_strFile = path;
    if (Ft()->IsOffline()) {
        RCS_LOG(1, "KovChatDlg::SendFileInvite", "%s", "User is unavailable!");
        return;
    }
    QMutexLocker lock(&m_csFileSendWait);
    if (m_iFileSendNetState != 0 && m_listFileSendWait.isEmpty()) {
        // The lock covers only the state and the waiting list. It is released before the request
        // goes out, so the mutex is not held through the service call and the widget updates.
        lock.unlock();
        sendHeldOffer(request, sessionId);
        return;
    }
    // Behind the offers that wait for the network, so offers go out in the order they were made.
    m_listFileSendWait.append(request);
}

// Sends one offer, whether it was held or not, and shows the outcome through appendFileTSWidget.
// The result is read from sessionId, so the caller must pass it in empty: an old value would make
// a refused offer look successful.
bool KovChatDlg::sendHeldOffer(const MessageSendFile& request, QString& sessionId)
{
    MessageSendFileResultEvent answer;
    Ft()->SendFileOffer(request, answer);
    appendFileTSWidget(answer);
    if (answer.m_strRet == QLatin1String("0"))
        sessionId = answer.m_strSessionId;
    return !sessionId.isEmpty();
}

// Sends the offers held while there was no network. m_iFileSendNetState is not tested here, so
// call this only once sending is possible again.
void KovChatDlg::drainFileSendWait()
{
    QMutexLocker lock(&m_csFileSendWait);
    // The list is taken and emptied in one locked step, then worked through without the lock. An
    // offer appended by SendFileInvite during the loop therefore lands in the emptied list and is
    // not lost.
    const QList<MessageSendFile> waiting = m_listFileSendWait;
    m_listFileSendWait.clear();
    lock.unlock();
    for (const MessageSendFile& request : waiting) {
        // The held offers take their places now; with all five in use they queue.
        if (m_vecFtRunning.size() >= kMaxRunningOffers) {
            QString key;
            WaitSendFileInvite(request.m_strFile, key);
            if (!key.isEmpty())
                m_vecFtQueued.append(qMakePair(request.m_strFile, key));
            continue;
        }
        QString id;
        if (sendHeldOffer(request, id))
            m_vecFtRunning.append(qMakePair(request.m_strFile, id));
    }
}

// Makes the row for a file that has to wait. queueKey stays empty when nothing was queued, which
// is the caller's only sign of failure.
void KovChatDlg::WaitSendFileInvite(const QString& path, QString& queueKey)
{
    if (Ft()->IsOffline()) {
        RCS_LOG(1, "KovChatDlg::WaitSendFileInvite", "%s", "用户处于非在线状态!");
        return;
    }
    if (path.isEmpty()) {
        RCS_LOG(1, "KovChatDlg::WaitSendFileInvite", "%s", "文件路径不能为空");
        return;
    }
    // This key stands in for a session id until the file is really offered. The server knows
    // nothing of it, which is why cancelling a queued file sends no cancel request.
    queueKey = CreateUuidString();
    fileTsTab->addFsItem(path, queueKey);
    onShowRightWidget(1, 1);
}

// Serves both the direct answer to an offer and later closing notices. A code outside the table
// gets the general failure text, so the result alone does not tell a known code from an unknown
// one; RecvFtCloseNotify keeps its own list for that.
QString KovChatDlg::OfferAnswerText(const QString& code)
{
    static const struct
    {
        const char* code;
        const char* text;
    } kTexts[] = {
        {"100", "文件传输请求失败，服务器未知错误。"},
        {"1001", "文件传输请求失败。"},
        {"1002", "文件传输请求失败。"},
        {"1003", "文件传输请求失败，服务器响应超时。"},
        {"1004", "文件传输请求失败，因网络等原因发送错误。"},
        {"1010", "文件传输请求失败，网络异常。"},
        {"1101", "文件传输请求失败，鉴权失败。"},
        {"1102", "文件传输请求失败，帐号冲突。"},
        {"1103", "文件传输请求失败。"},
        {"1104", "文件传输请求失败，用户未登陆。"},
        {"1201", "文件传输请求失败。"},
        {"1202", "文件传输请求失败,文件不存在。"},
        {"1203", "文件传输请求失败,该文档或文件正在使用中。"},
        {"1209", "文件传输请求失败，服务器异常,streamhost为空。"},
    };
    for (const auto& entry : kTexts)
        if (code == QLatin1String(entry.code))
            return FtText(entry.text);
    return FtText("文件传输请求失败。");
}

void KovChatDlg::appendFileTSWidget(const MessageSendFileResultEvent& answer)
{
    if (answer.m_strRet != QLatin1String("0")) {
        ftShow(OfferAnswerText(answer.m_strRet));
        return;
    }
    m_iFtType = 1;
    m_mapFtName.insert(answer.m_strSessionId, answer.m_strFilename);
    // The name was inserted just above, so size() already counts it: with two names there before
    // and a new session id, the index passed is 2. Inserting after this call would shift it by
    // one.
    fileTsTab->addFsItem(answer.m_strSessionId, answer.m_strFilename, Decimal(answer.m_strFileSize), 0, 1,
                         QString(), m_mapFtName.size() - 1);
    Ft()->AddFtSession(answer.m_strSessionId, m_target);
    onShowRightWidget(1, 1);
}

// ---- Invitations ------------------------------------------------------------------------------

void KovChatDlg::appendFileTSWidget(const MessageFileInvite& invite)
{
    const QString id = invite.m_strSessionId;
    m_mapFtInvite.insert(id, invite);
    m_mapFtName.insert(id, invite.m_strFileName);
    m_iFtType = 0;
    const unsigned long size = Decimal(invite.m_strFileSize);
    QString partial;
    unsigned long offset = 0;
    for (const FileTransportRecord& row : Ft()->FileTransports(m_target)) {
        if (row.fileDate != invite.m_strFileDate || row.fileSize != invite.m_strFileSize ||
            row.sendName != invite.m_strFileName || row.friendUserID != m_target)
            continue;
        QFile file(row.localPath);
        if (!file.open(QIODevice::ReadOnly)) {
            // The partial file is gone: its record can no longer resume anything.
            Ft()->DeleteFileTransport(m_target, row.sendName, row.localPath);
            continue;
        }
        const qint64 length = file.size();
        // The offset comes from the real length on disk, not from the record. For a 5000 byte
        // file, a partial of 1200 resumes at 1200; one of 0 or of 5000 bytes or more is passed
        // over and the search goes on.
        if (length > 0 && static_cast<quint64>(length) < static_cast<quint64>(size)) {
            partial = row.localPath;
            offset = static_cast<unsigned long>(length);
            break;
        }
    }
    // A resumed row carries the local partial path, with the sender's file name passed separately.
    // A fresh row carries just the sender's name and starts at 0.
    if (!partial.isEmpty())
        fileTsTab->addFsItem(id, partial, size, static_cast<int>(offset), 0, invite.m_strFileName, -1);
    else
        fileTsTab->addFsItem(id, invite.m_strFileName, size, 0, 0, QString(), -1);
    onShowRightWidget(1, 1);
}

void KovChatDlg::FileOffersDeclined()
{
    const QString text = FtText("对方发来的文件请求过多，其余的请求已自动拒绝。");
    ftRecord(text);
    ftShowOrHold(text);
}

void KovChatDlg::RecvFtAcceptedNotify(const MessageFileAcceptedNotify& notify)
{
    fileTsTab->recvAcceptfileNotify(notify.m_strSessionId, Decimal(notify.m_strOffset));
}

void KovChatDlg::RecvFtStateNotify(const MessageFileState& state)
{
    bool ok = false;
    const qulonglong bytes = state.m_strBytes.toULongLong(&ok);
    // An unreadable count is dropped. Going through Decimal would turn it into 0 and report that
    // no bytes have been transferred.
    if (ok)
        fileTsTab->recvAcceptftStateNotify(state.m_strSessionId, static_cast<unsigned long>(bytes));
}

// Returns path itself when nothing exists there, else the first free numbered name: with
// "D:/in/a.txt" taken it tries "D:/in/a(1).txt", then "a(2).txt". The file is not created, so the
// name is not reserved.
QString KovChatDlg::GetFileName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString folder = path.left(cut + 1);
    const QString name = path.mid(cut + 1);
    // The dot is searched in the name alone, so a dot in a folder is no extension. Only the last
    // one counts: "a.tar.gz" becomes "a.tar(1).gz".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    for (int n = 1;; ++n) {
        const QString candidate =
            folder + base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + extension;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Saves what appendFileTSWidget later compares with a new invitation to find the partial file. The
// invitation for sessionId must be in m_mapFtInvite, or the compared fields are those of a default
// one.
bool KovChatDlg::writeResumeRecord(const QString& sessionId, const QString& target)
{
    const MessageFileInvite invite = m_mapFtInvite.value(sessionId);
    FileTransportRecord row;
    row.friendUserID = m_target;
    row.sendName = invite.m_strFileName;
    row.fileSize = invite.m_strFileSize;
    row.fileDate = invite.m_strFileDate;
    row.fileHash = invite.m_strFileHash;
    row.localPath = target;
    row.localName = LocalNameOf(target);
    row.recvFileSize = QStringLiteral("0");
    // A target without any slash, or one ending in a slash, has no local name. Nothing is saved
    // then, and slotAcceptFile gives up the accept.
    if (row.localName.isEmpty())
        return false;
    Ft()->SaveFileTransport(row);
    return true;
}

// Starts a receive. Offset 0 means a new file, which is written under a ".tmp" name with a resume
// record; any other offset continues the partial file at path, so the path is used unchanged.
void KovChatDlg::slotAcceptFile(QString sessionId, QString path, unsigned long offset)
{
    QString receivePath = path;
    if (offset == 0) {
        if (!m_mapFtInvite.isEmpty()) {
            if (!m_mapFtInvite.contains(sessionId))
                return;
            // The free name is sought before ".tmp" is added: if "D:/in/a.zip" exists, the data
            // goes to "D:/in/a(1).zip.tmp".
            const QString target = GetFileName(path) + QStringLiteral(".tmp");
            if (!writeResumeRecord(sessionId, target))
                return;
            receivePath = target;
        } else {
            receivePath = path + QStringLiteral(".tmp");
        }
    }
    // The noted path also marks the session as a receive: RecvFtCloseNotify reads an empty path as
    // a file we sent.
    m_mapFtRecvPath.insert(sessionId, receivePath);
    Ft()->AcceptFileOffer(sessionId, receivePath, QString::number(offset));
}

// Removes the first resume record that fits the session's invitation, by the same four fields used
// when the invitation was shown. The file on disk is left alone. Without an invitation for the
// session nothing happens.
void KovChatDlg::deleteMatchingTransport(const QString& sessionId)
{
    if (!m_mapFtInvite.contains(sessionId))
        return;
    const MessageFileInvite invite = m_mapFtInvite.value(sessionId);
    for (const FileTransportRecord& row : Ft()->FileTransports(m_target)) {
        if (row.fileDate == invite.m_strFileDate && row.fileSize == invite.m_strFileSize &&
            row.sendName == invite.m_strFileName && row.friendUserID == m_target) {
            Ft()->DeleteFileTransport(m_target, row.sendName, row.localPath);
            return;
        }
    }
}

void KovChatDlg::dropEmptyPartial(const QString& sessionId)
{
    // A receive that ends without the whole file keeps its partial file for a later offer of the
    // same file to resume from; only a file that holds bytes can be resumed, so an empty one goes,
    // with its resume record.
    const QString path = GetPath(sessionId);
    if (!path.endsWith(QLatin1String(".tmp")))
        return;
    const QFileInfo partial(path);
    if (!partial.isFile() || partial.size() != 0)
        return;
    // If the file cannot be removed, its record stays with it. That does no harm to a later offer,
    // which passes over a partial of length 0.
    if (!QFile::remove(path)) {
        RCS_LOG(1, "KovChatDlg::dropEmptyPartial", "%s", "the empty partial file stays");
        return;
    }
    if (m_mapFtInvite.contains(sessionId))
        Ft()->DeleteFileTransport(m_target, m_mapFtInvite.value(sessionId).m_strFileName, path);
}

// Accepts again into a path whose present file is removed first. For RETRANS_SAVEAS the resume
// record is replaced as well; for other kinds the path is passed on unchanged and the records are
// not touched.
void KovChatDlg::slotReAcceptFile(QString sessionId, QString path, unsigned long offset, RETRANSTYPE kind)
{
    QFile::remove(path);
    if (kind == RETRANS_SAVEAS) {
        // The old record must go before the new one is written. Both carry the same date, size,
        // name and friend, so in the reverse order the new record could be the one deleted.
        deleteMatchingTransport(sessionId);
        if (offset == 0 && !m_mapFtInvite.isEmpty()) {
            if (!m_mapFtInvite.contains(sessionId))
                return;
            if (!path.contains(QLatin1Char(':')) && !path.contains(QLatin1Char('/')) &&
                !path.contains(QLatin1Char('\\')))
                return;
            if (!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\')))
                return;
            // A path such as "D:/in/" names a folder and leaves no file name, so the accept ends
            // here, before ".tmp" would be added and become the whole name.
            if (LocalNameOf(path).isEmpty())
                return;
            path += QStringLiteral(".tmp");
            writeResumeRecord(sessionId, path);
        }
    }
    m_mapFtRecvPath.insert(sessionId, path);
    Ft()->AcceptFileOffer(sessionId, path, QString::number(offset));
}

void KovChatDlg::slotRejectFile(QString sessionId)
{
    Ft()->MarkFriendHermit(m_target);
    Ft()->RejectFileOffer(sessionId);
    // Built before the session is removed from m_mapFtName, since the message needs its name.
    const QString text = FtText("您拒绝接收“") + GetName(sessionId) + FtText("”，文件传输失败。");
    ftShow(text);
    m_mapFtName.remove(sessionId);
    m_mapFtRecvPath.remove(sessionId);
    Ft()->DelFtSession(sessionId);
    ftRecord(text);
    if (m_mapFtName.isEmpty() && m_mapFtRecvPath.isEmpty())
        emit signalFSwidgetIfExist();
}

void KovChatDlg::slotCancelFile(QString key)
{
    Ft()->MarkFriendHermit(m_target);
    const QString name = GetName(key);
    QString text;
    if (!name.isEmpty()) {
        // A receive is told as the cancel of a transfer, an offer of ours as the cancel of a send.
        text = m_mapFtInvite.contains(key)
                   ? FtText("您取消了文件") + Dq(name) + FtText("的传输，文件传输失败！")
                   : FtText("您取消了“") + name + FtText("”的发送，文件传输失败。");
        ftShow(text);
    }
    // The result steers the rest: 1 was a running offer and freed a place, 0 was only queued, -1
    // was in neither list, as with a receive. A queued file has no session to cancel, so the work
    // ends there; this is also the path FileTsCheckin relies on when it takes a row off the queue.
    const int removed = RemoveDataForCancel(key);
    if (removed == 0)
        return;
    Ft()->CancelFileTransfer(key);
    // Comes before the session's path is removed below, because dropEmptyPartial asks for that
    // path.
    dropEmptyPartial(key);
    m_mapFtName.remove(key);
    m_mapFtRecvPath.remove(key);
    Ft()->DelFtSession(key);
    ftRecord(text);
    // Offering the next file comes before the test for empty maps: a successful offer adds its
    // name to m_mapFtName, and the signal is then not emitted.
    if (removed == 1)
        FileTsCheckin();
    if (m_mapFtName.isEmpty() && m_mapFtRecvPath.isEmpty())
        emit signalFSwidgetIfExist();
}

int KovChatDlg::RemoveDataForCancel(const QString& key)
{
    if (key.isEmpty()) {
        RCS_LOG(1, "KovChatDlg::RemoveDataForCancel", "%s", "传入的Session id为空");
        return -1;
    }
    for (int i = 0; i < m_vecFtRunning.size(); ++i) {
        if (m_vecFtRunning.at(i).second == key) {
            m_vecFtRunning.removeAt(i);
            return 1;
        }
    }
    for (int i = 0; i < m_vecFtQueued.size(); ++i) {
        if (m_vecFtQueued.at(i).second == key) {
            m_vecFtQueued.removeAt(i);
            return 0;
        }
    }
    return -1;
}

// Fills free places from the front of the queue. An offer that fails or is held takes no place, so
// the loop tries the next file; every pass takes one entry off the queue, so it ends.
void KovChatDlg::FileTsCheckin()
{
    if (m_vecFtQueued.isEmpty()) {
        RCS_LOG(3, "KovChatDlg::FileTsCheckin", "%s", "没有排队的项！");
        return;
    }
    if (m_vecFtRunning.size() >= kMaxRunningOffers) {
        RCS_LOG(3, "KovChatDlg::FileTsCheckin", "%s", "有效队列是满的！");
        return;
    }
    while (m_vecFtRunning.size() < kMaxRunningOffers && !m_vecFtQueued.isEmpty()) {
        // Copied, not referenced, because the cancel request below removes this very entry from
        // m_vecFtQueued.
        const QPair<QString, QString> next = m_vecFtQueued.first();
        // Removes the queued row; its cancel request drops the queue entry (RemoveDataForCancel 0).
        fileTsTab->slotSendCancelFileRequest(next.second);
        // Usually finds nothing left to remove. It guarantees that the entry is gone even if the
        // cancel request did not drop it, without which the loop would meet it again.
        m_vecFtQueued.removeAll(next);
        QString id;
        SendFileInvite(next.first, id);
        if (!id.isEmpty())
            m_vecFtRunning.append(qMakePair(next.first, id));
    }
}

// ---- Closing notices ----------------------------------------------------------------------

void KovChatDlg::RecvFtCloseNotify(const MessageCloseFileTransNotify& notify)
{
    const QString id = notify.m_strSessionId;
    const QString code = notify.m_strStatusCode;
    // Name and path are read before the row is closed and the session forgotten; the messages and
    // the send or receive decision below depend on them.
    const QString name = GetName(id);
    QString path = GetPath(id);
    fileTsTab->recvAcceptftClosedNotify(id);
    if (code != QLatin1String("0"))
        dropEmptyPartial(id);
    const bool active = isActiveWindow();
    if (code == QLatin1String("0")) {
        if (!path.isEmpty()) {
            if (path.endsWith(QLatin1String(".tmp"))) {
                // The finished file takes its name without ".tmp"; a name taken meanwhile gets a
                // number, and a rename that fails leaves the file (and the notice) at the ".tmp".
                const QString finished = GetFileName(path.left(path.size() - 4));
                if (QFile::rename(path, finished))
                    path = finished;
                else
                    RCS_LOG(1, "KovChatDlg::RecvFtCloseNotify", "%s", "rename of the received file failed");
            }
            rememberOwnFile(path);
            // The peer's name as the window shows it (the side card's tool tip is its rich-text
            // form).
            msgWidget->appendFileNotice(displayName(), ServerTimeText(),
                                        QStringList() << QStringLiteral("null") << path);
            ftRecord(FtText("成功接收文件:") + Dq(name) + FtText("，存储路径：") + Dq(path) +
                     QLatin1Char('.'));
            // The file is complete, so its record must not offer a resume to a later invitation
            // for the same file.
            deleteMatchingTransport(id);
        } else {
            const QString text =
                FtText("成功发送文件") + Dq(filetransfer::LastComponent(name)) + QLatin1Char('.');
            ftShowOrHold(text);
            ftRecord(text);
        }
    } else if (code == QLatin1String("1206")) {
        // No name means the session was already dropped, for instance by slotRejectFile, which has
        // shown its own message. Returning here avoids telling the user twice.
        if (name.isEmpty())
            return;
        const bool byUser = !path.isEmpty();
        const QString text = byUser ? FtText("您拒绝接收") + Dq(name) + FtText("，文件传输失败。")
                                    : FtText("对方拒绝接收") + Dq(name) + FtText("，文件发送失败。");
        // Our own refusal is written to the history by slotRejectFile, so only the peer's is
        // recorded here.
        if (!byUser)
            ftRecord(text);
        if (!active)
            m_listFtMessage << text;
        else if (!m_bHasBeenDestroyed)
            msgWidget->appendReceivedMsg(text, byUser ? QString() : displayName(), byUser, QString());
    } else if (code == QLatin1String("1209")) {
        ftShow(FtText("文件传输请求失败，服务器异常，streamhost为空。"));
    } else if (code == QLatin1String("1207")) {
        ftShow(FtText("文件传输请求失败，文件的保存路径为空。"));
    } else if (code == QLatin1String("1208")) {
        ftShow(FtText("文件传输请求失败，传入的续传点值超过文件大小范围。"));
    } else if (code == QLatin1String("1204")) {
        if (name.isEmpty())
            return;
        // Without a receive path this was our own send. For a receive the disk is full, so the
        // transfer is cancelled as well as reported.
        if (path.isEmpty()) {
            ftShowOrHold(name + FtText("传输失败"));
        } else {
            ftShowOrHold(FtText("接收文件“") + name + FtText("”失败，磁盘空间不足。"));
            Ft()->CancelFileTransfer(id);
        }
    } else if (code == QLatin1String("1205")) {
        if (name.isEmpty())
            return;
        const QString text = FtText("对方取消了文件:") + Dq(name) + FtText("的传送，文件传输失败。");
        ftRecord(text);
        // Held only while the window is hidden; a visible window in the background gets this text
        // at once, unlike the texts that go through ftShowOrHold.
        if (!isVisible())
            m_listFtMessage << text;
        else if (!m_bHasBeenDestroyed)
            msgWidget->appendReceivedMsg(text, displayName(), false, QString());
    } else if (code == QLatin1String("1216")) {
        const QString text = FtText("对方中断了") + Dq(name) + FtText("的传送。");
        ftRecord(text);
        ftShowOrHold(text);
    } else {
        // The codes OfferAnswerText has a text for, except 1209, which is handled above. A code
        // added to that table must be added here too, or it is reported as a server failure.
        static const char* const kOfferCodes[] = {"100",  "1001", "1002", "1003", "1004", "1010", "1101",
                                                  "1102", "1103", "1104", "1201", "1202", "1203"};
        bool known = false;
        for (const char* known_code : kOfferCodes)
            known = known || code == QLatin1String(known_code);
        if (known) {
            ftShow(OfferAnswerText(code));
        } else {
            if (name.isEmpty())
                return;
            const QString text = FtText("传输文件") + Dq(name) + FtText("失败，服务器异常。");
            ftRecord(text);
            ftShowOrHold(text);
        }
    }
    // Both 1 and -1 go on, so a finished receive also prompts a look at the queue; FileTsCheckin
    // returns at once if the queue is empty or no place is free.
    if (RemoveDataForCancel(id) != 0) {
        ftForget(id);
        FileTsCheckin();
        if (m_mapFtName.isEmpty() && m_mapFtRecvPath.isEmpty())
            emit signalFSwidgetIfExist();
    }
}

void KovChatDlg::ftForget(const QString& sessionId)
{
    m_mapFtName.remove(sessionId);
    m_mapFtRecvPath.remove(sessionId);
}

void KovChatDlg::slotShowListFtMessage()
{
    // Shows the held texts oldest first. Each is taken off the list before it is shown, so a
    // second call does not repeat it.
    while (!m_listFtMessage.isEmpty())
        ftShow(m_listFtMessage.takeFirst());
}

void KovChatDlg::ftShow(const QString& text)
{
    appendReceivedMsgToMsgList(text);
}

void KovChatDlg::ftShowOrHold(const QString& text)
{
    if (isActiveWindow())
        ftShow(text);
    else
        m_listFtMessage << text;
}

void KovChatDlg::ftRecord(const QString& text)
{
    saveNoticeToHistory(text);
}

// ---- Window-wide ends ---------------------------------------------------------------------

void KovChatDlg::closeAllFt()
{
    for (auto it = m_mapFtName.cbegin(); it != m_mapFtName.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        Ft()->CancelFileTransfer(it.key());
        Ft()->DelFtSession(it.key());
    }
    m_vecFtQueued.clear();
    m_vecFtRunning.clear();
}

void KovChatDlg::NetChangeTocloseAllFt()
{
    if (!m_mapFtName.isEmpty()) {
        for (auto it = m_mapFtName.cbegin(); it != m_mapFtName.cend(); ++it) {
            if (!it.key().isEmpty()) {
                Ft()->CancelFileTransfer(it.key());
                Ft()->DelFtSession(it.key());
                fileTsTab->recvAcceptftClosedNotify(it.key());
            }
            // When the user is offline the sessions are closed without a message per file; the
            // maps are cleared either way.
            if (!it.value().isEmpty() && !Ft()->IsOffline()) {
                const QString text = FtText("请求无法送达，文件") + Dq(it.value()) + FtText("传输失败！");
                ftShow(text);
                ftRecord(text);
            }
        }
        m_mapFtName.clear();
        m_mapFtRecvPath.clear();
    }
    if (m_mapFtName.isEmpty() && m_mapFtRecvPath.isEmpty())
        emit signalFSwidgetIfExist();
}

void KovChatDlg::NetStatusChange(int status)
{
    RCS_LOG(3, "KovChatDlg::NetStatusChange", "NetStatus:%d", status);
    RefreshButtonStatus();
    setMyHeadPic();
    // Status 1 leaves the transfers running; any other value ends them all.
    if (status == 1)
        return;
    closeAllFt();
    fileTsTab->CloseAllItem();
    // The names must be reported before the maps are cleared below. A transfer whose name is empty
    // ends without a message.
    for (const QString& name : m_mapFtName)
        if (!name.isEmpty())
            ftShow(FtText("网络连接中断，文件") + Dq(name) + FtText("传输失败！"));
    m_mapFtName.clear();
    m_mapFtRecvPath.clear();
}

}  // namespace KOVXU
