// The file transfer page of the one-to-one chat window: a one-column list with one row
// (`FileTsItem`) per transfer, found by its transfer key (the component's session id, or the key of
// a file waiting in the window's local queue).
//
// A row is one of three kinds:
//   receive  an offer of the peer: "另存为", "接收" and "拒绝" (with a kept partial file "重传" and
//            "续传"); accept, resume or save as -> waiting; reject -> removed;
//   send     a file the user offers: "取消"; the peer's acceptance and the progress move it on;
//   queued   a file waiting for a free place: "排队中......" and "取消" only.
// The row turns clicks into requests (accept, re-accept, reject, cancel); the panel removes the row
// where the request ends it and re-emits the request to the window. Accepted, progress and closed
// notices come from the window by key; a key without a row changes nothing. A close notice while the
// row's save dialog is open only marks the row, which removes itself when the dialog ends.
//
// A received file is written under one safe file name inside the receive folder: the offered name
// is cut to its last path component, without control characters or leading dots, and names that
// end in ".exe" or ".lnk" (in any case) get ".重命名" appended.
//
// GUI thread only.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QTime>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;

namespace KOVXU {

// Kind of a re-accept: 0 again from the start into the kept partial file, 1 into a save-as path.
enum RETRANSTYPE { RETRANS_KEEPPATH = 0, RETRANS_SAVEAS = 1 };

// The row record of FileTsWidget::addFsItem.
struct FileTsRecord
{
    QString key;
    QString fileText;
    unsigned long totalSize = 0;
    int resumable = 0;
    int kind = 0;
    QString offeredName;
    int position = -1;
};

// The texts and numbers of a row, shared with the tests.
namespace filetransfer {

// "N" + "MB" / "KB" / "B" by whole MiB, KiB or bytes.
QString SizeText(quint32 size);
// Bytes so far: below 1 MiB whole KiB + "KB", else whole MiB + "MB".
QString TransferredText(quint32 bytes);
// Hours, minutes and seconds, each only when not zero ("1小时5秒"); 0 gives an empty text.
QString RemainingText(quint32 seconds);
// Percent of total, 0 for a total of 0.
int Percent(quint32 bytes, quint32 total);
// KiB per second of a delta over elapsed seconds (0 counts as 1); at least 1.
quint32 SpeedKps(quint32 deltaBytes, qint64 elapsedSeconds);
// Seconds left for the rest at that speed.
quint32 RemainingSeconds(quint32 total, quint32 done, quint32 speedKps);
// The text after the last "/" or back slash.
QString LastComponent(const QString& text);
// Drops a trailing ".tmp", then keeps what follows the last back slash and the last "/".
QString StripPartialName(const QString& text);
// The longest safe file name in UTF-8 bytes: room for ".重命名" and ".tmp" within 255 bytes.
constexpr int kMaxSafeNameBytes = 240;
// One safe file name from a peer's offered name: its last component without control characters
// and leading dots, "file" when nothing is left, shortened to kMaxSafeNameBytes.
QString SafeFileName(const QString& offered);
// Appends ".重命名" to a name ending in ".exe" or ".lnk", compared without case.
QString GuardExecutable(const QString& name);
// A folder ending in a separator: "/" when it holds any "/", else a back slash.
QString WithSeparator(const QString& folder);

}  // namespace filetransfer

class FileTsItem : public QWidget
{
    Q_OBJECT
public:
    explicit FileTsItem(QWidget* parent = nullptr);
    ~FileTsItem() override;

    void setFileInfo(const FileTsRecord& record);
    // A queued row; an empty path changes nothing.
    void setFileInfo(const QString& path, const QString& key);
    void setFTtype(int kind);
    void showQueued();
    void setFtState(unsigned long bytes);
    void setBeginFt();

    void getFileInfo(QString& key, unsigned long& size) const;
    QString getFilePathName() const;
    QString key() const { return m_strKey; }
    int kind() const { return m_iKind; }
    bool underWay() const { return m_bUnderWay; }
    bool dialogOpen() const { return m_bDialogOpen; }
    void markClosedDuringDialog() { m_bClosedDuringDialog = true; }

    static QPixmap getFilePixmap(const QString& path);
    static QString getFileName(const QString& text);

    // The form's widgets, by the names the page shows them under.
    QStackedWidget* stackedWidget;
    QLabel* fileIconlabel;
    QLabel* tsInfoLabel;
    QLabel* fileNameLabel;
    QProgressBar* progressBar;
    QLabel* label_process;
    QLabel* label_speed_0;
    QLabel* labelspeedrecv;
    QLabel* labelfilesizerecv;
    QLabel* labelTime_0;
    QLabel* labelRemainTimerecv;
    QGroupBox* buttonGroup;
    QPushButton* bt_savewithpath;
    QPushButton* bt_continuetrans;
    QPushButton* bt_accept;
    QPushButton* bt_cancel;
    QLabel* sendFileIconlabel;
    QLabel* sendFileInfoLabel;
    QLabel* sendFileNameLabel;
    QProgressBar* progressBar_2;
    QLabel* progressbarLabel;
    QLabel* speedLabel;
    QLabel* labelspeedsend;
    QLabel* percentLabel;
    QLabel* labelTime_1;
    QLabel* labelRemaintimesend;
    QPushButton* sendCancelButton;

signals:
    void sigAcceptFileTrans(QString key, QString path, unsigned long offset);
    void sigReAcceptFileTrans(QString key, QString path, unsigned long offset, KOVXU::RETRANSTYPE kind);
    void sigRejectandCloseItem(QString key);
    void sigCancelandCloseItem(QString key);
    void sigFtClosed(QString key);
    void signalSetRcvFilePath(QString& path);

public slots:
    void CancelClicked();
    void AcceptClicked();
    void ContinueAcceptClicked();
    void setSaveFilePath();

private:
    void buildForm();
    // The receive folder, created when missing, ending in a separator.
    QString receiveFolder() const;
    QString shownName(const QString& text) const;
    void setReceiveIcon();

    QString m_strKey;
    QString m_strFileText;
    QString m_strOfferedName;
    quint32 m_uTotalSize = 0xFFFFFFFFu;
    quint32 m_uResumable = 0;
    quint32 m_uLastBytes = 0xFFFFFFFFu;
    QTime m_lastTime;
    QString m_strTotalSizeText;
    int m_iCounter = 0;
    bool m_bUnderWay = false;
    QString m_strSavePath;
    int m_iKind = -1;
    bool m_bDialogOpen = false;
    bool m_bClosedDuringDialog = false;
};

class FileTsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FileTsWidget(QWidget* parent = nullptr);
    ~FileTsWidget() override;

    void addFsItem(const FileTsRecord& record);
    void addFsItem(const QString& sessionId, const QString& fileText, unsigned long size, int resumable,
                   int kind, const QString& offeredName, int position);
    // A queued send row at the end; an empty path adds nothing.
    void addFsItem(const QString& path, const QString& key);
    void recvAcceptfileNotify(const QString& key, unsigned long offset);
    void recvAcceptftStateNotify(const QString& key, unsigned long bytes);
    void recvAcceptftClosedNotify(const QString& key);
    void CloseAllItem();

    // The row of a key, null when none.
    FileTsItem* item(const QString& key) const;
    int itemCount() const { return m_items.size(); }
    // The keys in list order.
    QStringList keys() const;

    QTreeWidget* treeWidget;

signals:
    void sigAcceptFile(QString key, QString path, unsigned long offset);
    void sigReAcceptFile(QString key, QString path, unsigned long offset, KOVXU::RETRANSTYPE kind);
    void sigRejectFile(QString key);
    void sigCancelFile(QString key);

public slots:
    void slotSendAcceptFileRequest(QString key, QString path, unsigned long offset);
    void slotSendReAcceptFileRequest(QString key, QString path, unsigned long offset,
                                     KOVXU::RETRANSTYPE kind);
    void slotSendRejectFileRequest(QString key);
    void slotSendCancelFileRequest(QString key);
    void slotFtClosed(QString key);

private:
    void removeItem(const QString& key);

    QMap<QString, QTreeWidgetItem*> m_items;
};

}  // namespace KOVXU

Q_DECLARE_METATYPE(KOVXU::RETRANSTYPE)
