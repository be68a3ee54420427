/*
 * Shows file transfers as a list of rows and turns clicks on a row into requests. FileTsWidget
 * maps a key to a tree entry, and the entry's widget is a FileTsItem that displays one offer or
 * one file being sent. Requests travel upward, from a button through a row signal and a panel slot
 * to a panel signal; progress and closing notices travel down by key to the row. A row must get
 * its file data before its kind, because the kind step builds its texts from that data. Refusing
 * or cancelling removes the row at once, while accepting keeps it for the progress to come.
 */
#include "client/UI/Chat/FileTsWidget.h"

#include "client/core/KovPictureFunctions.h"

#include "client/UI/Chat/ChatWindowServices.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

// The literals in this file are UTF-8, so they are decoded as such; a Latin-1 conversion would
// garble the Chinese texts.
QString RowText(const char* text)
{
    return QString::fromUtf8(text);
}

// Shown when a file still exists after an attempt to delete it.
const char kInUse[] = "操作无法完成，因为正在被其他程序使用！";

}  // namespace

// ---- Texts and numbers ------------------------------------------------------------------------

namespace filetransfer {

// Picks the largest unit with a nonzero whole part and cuts off the rest: 1572864 gives "1MB",
// 2047 gives "1KB" and 1023 gives "1023B".
QString SizeText(quint32 size)
{
    if (size >> 20)
        return QString::number(size >> 20) + QStringLiteral("MB");
    if (size >> 10)
        return QString::number(size >> 10) + QStringLiteral("KB");
    return QString::number(size) + QStringLiteral("B");
}

// Unlike SizeText it has no byte step, so 500 bytes read "0KB"; 1048575 reads "1023KB" and the
// next byte turns it into "1MB".
QString TransferredText(quint32 bytes)
{
    if (bytes < 1048576u)
        return QString::number(bytes >> 10) + QStringLiteral("KB");
    return QString::number(bytes >> 20) + QStringLiteral("MB");
}

// Parts that are zero are left out: 3725 seconds give 1 hour, 2 minutes and 5 seconds, 3600 give
// the hour alone, and 0 gives an empty text.
QString RemainingText(quint32 seconds)
{
    const quint32 hours = seconds / 3600;
    const quint32 minutes = seconds % 3600 / 60;
    const quint32 rest = seconds % 60;
    QString text;
    if (hours > 0)
        text += QString::number(hours) + RowText("小时");
    if (minutes > 0)
        text += QString::number(minutes) + RowText("分");
    if (rest > 0)
        text += QString::number(rest) + RowText("秒");
    return text;
}

// Dividing as double avoids the 32-bit overflow that bytes times 100 would hit from about 43 MB
// on. The fraction is cut off, so 1 of 3 gives 33, and 100 appears only once all bytes are there.
// An unknown total of 0 gives 0 instead of a division by zero.
int Percent(quint32 bytes, quint32 total)
{
    if (total == 0)
        return 0;
    return static_cast<int>(static_cast<double>(bytes) / static_cast<double>(total) * 100.0);
}

// An interval shorter than a second counts as one second, which also avoids dividing by zero.
// 3145728 bytes in 2 seconds are 3072 KiB, so 1536. A result of 0 is raised to 1, so callers can
// divide by it; such a 1 is a floor and not a measurement.
quint32 SpeedKps(quint32 deltaBytes, qint64 elapsedSeconds)
{
    if (elapsedSeconds <= 0)
        elapsedSeconds = 1;
    const quint32 speed = static_cast<quint32>((deltaBytes >> 10) / static_cast<quint64>(elapsedSeconds));
    return speed == 0 ? 1 : speed;
}

// With 10 MiB in total, 4 MiB done and 1024 K/s, 6291456 bytes remain and the result is 6. The
// caller must keep done at or below total, because the difference is unsigned. The divisor is
// computed in 64 bits, since speed times 1024 passes 32 bits from 4194304 K/s on.
quint32 RemainingSeconds(quint32 total, quint32 done, quint32 speedKps)
{
    if (speedKps == 0)
        speedKps = 1;
    const quint32 rest = total - done;
    return static_cast<quint32>(static_cast<quint64>(rest) / (static_cast<quint64>(speedKps) * 1024u));
}

// Both separators count on each platform, because a path from the peer may come from another
// system. The rightmost one decides: "a/b\c" gives "c", a text without any is returned whole, and
// one that ends in a separator gives an empty name.
QString LastComponent(const QString& text)
{
    const int cut = qMax(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? text : text.mid(cut + 1);
}

// Turns the path of a kept partial file back into the name to show: "C:\recv\a.pdf.tmp" becomes
// "a.pdf". The suffix test is case-sensitive, and a separator at the very start of the text is not
// cut off.
QString StripPartialName(const QString& text)
{
    QString name = text;
    if (name.endsWith(QLatin1String(".tmp")))
        name.chop(4);
    const int back = name.lastIndexOf(QLatin1Char('\\'));
    if (back > 0)
        name = name.mid(back + 1);
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        name = name.mid(slash + 1);
    return name;
}

// Reduces what the peer offered to one bare name. Folders go first, then control characters, then
// what PlainFileName takes out, then leading dots and blanks, and last any excess length. The
// result is never empty and contains no path of the peer's, so callers can append it to a folder.
QString SafeFileName(const QString& offered)
{
    QString name;
    for (const QChar c : LastComponent(offered))
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            name += c;
    name = PlainFileName(name);
    // Dots and blanks are skipped in one loop, so a mix such as ". ." goes too. A name made only
    // of them, like "..", ends up empty and becomes "file" instead of pointing to the parent
    // folder.
    int lead = 0;
    while (lead < name.size() && (name[lead] == QLatin1Char('.') || name[lead].isSpace()))
        ++lead;
    name = name.mid(lead).trimmed();
    if (name.isEmpty())
        return QStringLiteral("file");
    // A file name has at most 255 bytes on disk, and the file is received under its name with
    // ".tmp" (and perhaps ".重命名") appended: a longer name is shortened in its stem, at a
    // character boundary, keeping a short extension.
    if (name.toUtf8().size() <= kMaxSafeNameBytes)
        return name;
    // The name can no longer begin with a dot here, so a dot that is found always has a stem in
    // front of it.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString suffix = dot > 0 ? name.mid(dot) : QString();
    // An "extension" of more than 32 bytes, dot included, is treated as part of the stem; kept
    // whole, it could use up the room meant for the name.
    if (suffix.toUtf8().size() > 32)
        suffix.clear();
    QString stem = suffix.isEmpty() ? name : name.left(dot);
    // The limit is in UTF-8 bytes while chop removes UTF-16 units, so the size is measured again
    // after each cut. A stem 10 bytes too long, made of three-byte characters, loses four of them.
    const int room = kMaxSafeNameBytes - suffix.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        // The cut took the second half of a surrogate pair; the first half left behind is no
        // character by itself and goes as well.
        if (!stem.isEmpty() && stem.at(stem.size() - 1).isHighSurrogate())
            stem.chop(1);
    }
    // The cut may leave a blank at the end of the stem, which is removed so that it does not stand
    // before the extension.
    return stem.trimmed() + suffix;
}

// The added ending keeps the desktop from starting the received file on a double click until the
// user renames it. Case is ignored, so "Setup.EXE" gets it too; other names come back unchanged.
QString GuardExecutable(const QString& name)
{
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
        return name + RowText(".重命名");
    return name;
}

// Follows the style of the path: "/data/recv" gets a slash, "C:\recv" a backslash. A folder
// without any slash gets a backslash, and one that already ends in either is returned as it is.
QString WithSeparator(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + (folder.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\'));
}

}  // namespace filetransfer

namespace ft = filetransfer;

// ---- One row ------------------------------------------------------------------------------------

namespace {

// The button is capped at 18 px in height, so that the line of buttons fits into the fixed height
// of a row.
QPushButton* LinkButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    QFont font = button->font();
    font.setUnderline(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setMaximumHeight(18);
    return button;
}

QLabel* Label(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // File names come from the peer: shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The range stays at QProgressBar's default of 0 to 100, which is the scale that
// filetransfer::Percent delivers.
QProgressBar* Bar(const QString& name, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setMinimumHeight(6);
    bar->setMaximumHeight(10);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setValue(0);
    bar->setAlignment(Qt::AlignCenter);
    // A bar of at most 10 px has no room for its text.
    bar->setTextVisible(false);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: rgb(219, 216, 212); }"));
    return bar;
}

}  // namespace

// The form is built first, because everything after it uses its widgets. An offer starts with
// "refuse" on its cancel button, as nothing has been accepted yet; the text turns to "cancel" once
// a transfer is asked for or runs. Both cancel buttons share one slot, which tells the cases apart
// by the row's state.
FileTsItem::FileTsItem(QWidget* parent) : QWidget(parent)
{
    buildForm();
    setAttribute(Qt::WA_TranslucentBackground);
    // The starting point for the first speed figure, which is measured from the making of the row.
    m_lastTime = QTime::currentTime();
    bt_cancel->setText(RowText("拒绝"));
    connect(bt_cancel, &QPushButton::clicked, this, &FileTsItem::CancelClicked);
    connect(sendCancelButton, &QPushButton::clicked, this, &FileTsItem::CancelClicked);
    connect(bt_accept, &QPushButton::clicked, this, &FileTsItem::AcceptClicked);
    connect(bt_continuetrans, &QPushButton::clicked, this, &FileTsItem::ContinueAcceptClicked);
    connect(bt_savewithpath, &QPushButton::clicked, this, &FileTsItem::setSaveFilePath);
    // The panel gives each tree entry a size hint of the same 100 px; the two values must change
    // together.
    setFixedHeight(100);
}

FileTsItem::~FileTsItem() = default;

// Builds both pages for each row, although a row shows only one of them. Later methods can
// therefore write to the labels of either page without asking which one is visible.
void FileTsItem::buildForm()
{
    setObjectName(QStringLiteral("FileTsItem"));
    resize(483, 105);
    // Four lines fit the row's 100 px.
    setStyleSheet(QStringLiteral("QLabel, QPushButton { font-size: 12px; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    outer->addWidget(stackedWidget);
    const QString grey = QStringLiteral("color: rgb(136,136,136);");

    // Page 0: an offer of the peer.
    auto* page = new QWidget(stackedWidget);
    page->setObjectName(QStringLiteral("page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    fileIconlabel = Label(QStringLiteral("fileIconlabel"), QString(), page);
    fileIconlabel->setFixedSize(32, 32);
    tsInfoLabel = Label(QStringLiteral("tsInfoLabel"), RowText("收到文件请求："), page);
    tsInfoLabel->setStyleSheet(grey);
    fileNameLabel = Label(QStringLiteral("fileNameLabel"), QString(), page);
    top->addWidget(fileIconlabel);
    top->addWidget(tsInfoLabel);
    top->addWidget(fileNameLabel, 1);
    column->addLayout(top);
    auto* bar = new QHBoxLayout;
    progressBar = Bar(QStringLiteral("progressBar"), page);
    label_process = Label(QStringLiteral("label_process"), QString(), page);
    bar->addWidget(progressBar);
    bar->addWidget(label_process);
    column->addLayout(bar);
    auto* numbers = new QHBoxLayout;
    label_speed_0 = Label(QStringLiteral("label_speed_0"), RowText("速度："), page);
    labelspeedrecv = Label(QStringLiteral("labelspeedrecv"), QString(), page);
    labelfilesizerecv = Label(QStringLiteral("labelfilesizerecv"), QString(), page);
    numbers->addWidget(label_speed_0);
    numbers->addWidget(labelspeedrecv);
    numbers->addStretch();
    numbers->addWidget(labelfilesizerecv);
    column->addLayout(numbers);
    auto* bottom = new QHBoxLayout;
    labelTime_0 = Label(QStringLiteral("labelTime_0"), RowText("剩余时间："), page);
    labelRemainTimerecv = Label(QStringLiteral("labelRemainTimerecv"), QString(), page);
    bottom->addWidget(labelTime_0);
    bottom->addWidget(labelRemainTimerecv);
    bottom->addStretch();
    buttonGroup = new QGroupBox(page);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    buttonGroup->setFlat(true);
    buttonGroup->setStyleSheet(QStringLiteral("QGroupBox { border: none; margin: 0px; padding: 0px; }"));
    auto* buttons = new QHBoxLayout(buttonGroup);
    buttons->setContentsMargins(0, 0, 0, 0);
    bt_savewithpath = LinkButton(QStringLiteral("bt_savewithpath"), RowText("另存为"), buttonGroup);
    bt_continuetrans = LinkButton(QStringLiteral("bt_continuetrans"), RowText("续传"), buttonGroup);
    bt_accept = LinkButton(QStringLiteral("bt_accept"), RowText("接收"), buttonGroup);
    bt_accept->setFocusPolicy(Qt::NoFocus);
    bt_accept->setToolTip(RowText("接收"));
    bt_cancel = LinkButton(QStringLiteral("bt_cancel"), RowText("取消"), buttonGroup);
    bt_cancel->setFocusPolicy(Qt::NoFocus);
    bt_cancel->setToolTip(RowText("取消"));
    for (QPushButton* button : {bt_savewithpath, bt_continuetrans, bt_accept, bt_cancel})
        buttons->addWidget(button);
    bottom->addWidget(buttonGroup);
    column->addLayout(bottom);
    stackedWidget->addWidget(page);

    // Page 1: a file of the user's own.
    auto* page2 = new QWidget(stackedWidget);
    page2->setObjectName(QStringLiteral("page_2"));
    auto* column2 = new QVBoxLayout(page2);
    column2->setContentsMargins(4, 2, 4, 2);
    column2->setSpacing(2);
    auto* top2 = new QHBoxLayout;
    sendFileIconlabel = Label(QStringLiteral("sendFileIconlabel"), QString(), page2);
    sendFileIconlabel->setMinimumSize(32, 32);
    sendFileIconlabel->setMaximumSize(32, 23);
    sendFileInfoLabel = Label(QStringLiteral("sendFileInfoLabel"), RowText("发送文件请求："), page2);
    sendFileInfoLabel->setStyleSheet(grey);
    sendFileNameLabel = Label(QStringLiteral("sendFileNameLabel"), QString(), page2);
    top2->addWidget(sendFileIconlabel);
    top2->addWidget(sendFileInfoLabel);
    top2->addWidget(sendFileNameLabel, 1);
    column2->addLayout(top2);
    auto* bar2 = new QHBoxLayout;
    progressBar_2 = Bar(QStringLiteral("progressBar_2"), page2);
    progressbarLabel = Label(QStringLiteral("progressbarLabel"), QString(), page2);
    bar2->addWidget(progressBar_2);
    bar2->addWidget(progressbarLabel);
    column2->addLayout(bar2);
    auto* numbers2 = new QHBoxLayout;
    speedLabel = Label(QStringLiteral("speedLabel"), RowText("速度："), page2);
    labelspeedsend = Label(QStringLiteral("labelspeedsend"), QString(), page2);
    percentLabel = Label(QStringLiteral("percentLabel"), QString(), page2);
    percentLabel->setAlignment(Qt::AlignCenter);
    numbers2->addWidget(speedLabel);
    numbers2->addWidget(labelspeedsend);
    numbers2->addStretch();
    numbers2->addWidget(percentLabel);
    column2->addLayout(numbers2);
    auto* bottom2 = new QHBoxLayout;
    labelTime_1 = Label(QStringLiteral("labelTime_1"), RowText("剩余时间："), page2);
    labelRemaintimesend = Label(QStringLiteral("labelRemaintimesend"), QString(), page2);
    sendCancelButton = LinkButton(QStringLiteral("sendCancelButton"), RowText("取消"), page2);
    bottom2->addWidget(labelTime_1);
    bottom2->addWidget(labelRemaintimesend);
    bottom2->addStretch();
    bottom2->addWidget(sendCancelButton);
    column2->addLayout(bottom2);
    stackedWidget->addWidget(page2);
    // Queued rows rely on this: showQueued does not choose a page, so the page for own files must
    // already be the current one.
    stackedWidget->setCurrentIndex(1);
}

// A nonzero resumable value means that a partial file from an earlier attempt is kept and that the
// file text is its local path. Accepting then means receiving again from the start, as the button
// says, and the continue button stays. For a fresh offer there is nothing to continue.
void FileTsItem::setFileInfo(const FileTsRecord& record)
{
    m_strKey = record.key;
    m_strFileText = record.fileText;
    m_uTotalSize = static_cast<quint32>(record.totalSize);
    m_uResumable = static_cast<quint32>(record.resumable);
    m_strOfferedName = record.offeredName;
    labelspeedsend->setText(tr("0k/秒"));
    labelspeedrecv->setText(RowText("0k/秒"));
    for (QLabel* label : {labelRemaintimesend, percentLabel, labelfilesizerecv, labelRemainTimerecv})
        label->clear();
    m_iCounter = 0;
    if (m_uResumable)
        bt_accept->setText(RowText("重传"));
    else
        bt_continuetrans->hide();
}

// The form for a file waiting to be sent. No size is taken, so the labels for speed, time and size
// are hidden, since they would have nothing to show. An empty path is logged and leaves the row as
// it was.
void FileTsItem::setFileInfo(const QString& path, const QString& key)
{
    if (path.isEmpty()) {
        RCS_LOG(1, "FileTsItem::setFileInfo", "%s", "传入路径为空");
        return;
    }
    m_strKey = key;
    m_strFileText = path;
    for (QLabel* label : {labelspeedsend, labelspeedrecv, labelRemaintimesend, percentLabel,
                          labelfilesizerecv, labelRemainTimerecv})
        label->clear();
    m_iCounter = 0;
    for (QWidget* widget : {static_cast<QWidget*>(bt_continuetrans), static_cast<QWidget*>(speedLabel),
                            static_cast<QWidget*>(labelTime_1), static_cast<QWidget*>(labelspeedsend),
                            static_cast<QWidget*>(percentLabel)})
        widget->hide();
}

// Only the last path component is shown, cut at the right with an ellipsis when it is wider than
// 200 px in the application font. The full text is available in the tool tip.
QString FileTsItem::shownName(const QString& text) const
{
    const QFontMetrics metrics(QApplication::font());
    return metrics.elidedText(ft::LastComponent(text), Qt::ElideRight, 200);
}

// Kind 0 is an offer from the peer, any other value a file of the user's own. Needs setFileInfo to
// have run: the size text made here from the total is also used by setFtState for each progress
// display.
void FileTsItem::setFTtype(int kind)
{
    stackedWidget->setCurrentIndex(kind == 0 ? 0 : 1);
    m_iKind = kind;
    m_strTotalSizeText = ft::SizeText(m_uTotalSize);
    if (kind == 0) {
        setReceiveIcon();
        QString name = shownName(m_strFileText);
        if (m_uResumable)
            name = getFileName(name);
        fileNameLabel->setText(name);
        // Tool tips render text that looks like markup. The conversion escapes the peer's text, so
        // it appears literally here as it does in the label.
        fileNameLabel->setToolTip(Qt::convertFromPlainText(m_strFileText));
        labelfilesizerecv->setText(m_strTotalSizeText);
    } else {
        sendFileIconlabel->setPixmap(getFilePixmap(m_strFileText));
        sendFileNameLabel->setText(shownName(m_strFileText));
        sendFileNameLabel->setToolTip(m_strFileText);
        percentLabel->setText(m_strTotalSizeText);
        bt_accept->hide();
        bt_continuetrans->hide();
        bt_savewithpath->hide();
    }
}

// The icon depends on the extension alone, so "report.pdf.tmp" of a resumable offer is first
// reduced to "report.pdf" and gives the icon of ".pdf". A name without a dot gives a sample
// without an extension.
void FileTsItem::setReceiveIcon()
{
    // No local file exists yet: an empty sample file of the same extension gives the icon.
    QString text = m_strFileText;
    if (m_uResumable && text.endsWith(QLatin1String(".tmp")))
        text.chop(4);
    const QString name = ft::LastComponent(text);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only a plain extension goes into the sample's name, so the sample stays in the data root.
    QString extension = dot < 0 ? QString() : name.mid(dot);
    if (extension.contains(QLatin1Char('/')) || extension.contains(QLatin1Char('\\')))
        extension.clear();
    QString root = GetUserDataRoot();
    if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('/');
    // The time serves only to make a name for the sample; the local clock does as well when no
    // server time is known.
    QDateTime now = GetServerDateTime();
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    const QString sample = root + now.toString(QStringLiteral("yyyyMMddhhmmss")) + extension;
    QFile file(sample);
    // A file that already has the sample's name is neither emptied nor deleted; the row then goes
    // without an icon, as it does when the sample cannot be created. The sample is deleted only
    // after its icon has been taken.
    if (!QFileInfo::exists(sample) && file.open(QIODevice::WriteOnly)) {
        file.close();
        fileIconlabel->setPixmap(getFilePixmap(sample));
        QFile::remove(sample);
    }
}

// Expects the path from setFileInfo. Setting the kind to 1 matters for the cancel button: with
// kind 0 CancelClicked could send a refusal for a file the user wanted to send.
void FileTsItem::showQueued()
{
    sendFileIconlabel->setPixmap(getFilePixmap(m_strFileText));
    sendFileInfoLabel->setText(tr("排队中......"));
    m_iKind = 1;
    sendFileNameLabel->setText(shownName(m_strFileText));
    sendFileNameLabel->setToolTip(m_strFileText);
    percentLabel->clear();
}

// Takes the bytes transferred so far, not an increment. Two of three reports only count and
// return, which keeps the figures readable. For example, with 1048576 bytes at the last display,
// 4194304 now, 3 seconds between them and a total of 10485760, it shows 40 percent, 1024 K/s,
// "4MB/10MB" and 6 seconds left.
void FileTsItem::setFtState(unsigned long bytesLong)
{
    if (++m_iCounter < 3)
        return;
    m_iCounter = 0;
    const quint32 bytes = static_cast<quint32>(bytesLong);
    // From here on the cancel button of an offer ends a running transfer and no longer refuses the
    // offer, so its text changes too.
    m_bUnderWay = true;
    progressbarLabel->setText(RowText("传输中..."));
    label_process->setText(RowText("传输中..."));
    bt_cancel->setText(RowText("取消"));
    const int percent = ft::Percent(bytes, m_uTotalSize);
    // Must be taken before the stored value is overwritten. That value moves only when something
    // is displayed, so the difference also covers the two reports skipped before.
    const quint32 delta = bytes - m_uLastBytes;
    m_uLastBytes = bytes;
    const QTime now = QTime::currentTime();
    qint64 elapsed = m_lastTime.secsTo(now);
    if (elapsed < 0)
        elapsed = -elapsed;
    m_lastTime = now;
    const quint32 speed = ft::SpeedKps(delta, elapsed);
    // Without a whole KiB moved since the last display the speed is only its floor of 1 K/s, no
    // measure: no remaining time is shown then (a transfer that stands still shows none).
    const QString remaining =
        (delta >> 10) == 0 ? QString()
                           : ft::RemainingText(ft::RemainingSeconds(m_uTotalSize, m_uLastBytes, speed));
    const QString sizes = ft::TransferredText(bytes) + QLatin1Char('/') + m_strTotalSizeText;
    const QString speedText = QString::number(speed) + RowText("K/秒");
    // Only the figures of the visible page are written; the kind decides which page that is.
    if (m_iKind == 0) {
        progressBar->setValue(percent);
        labelspeedrecv->setText(speedText);
        labelfilesizerecv->setText(sizes);
        labelRemainTimerecv->setText(remaining);
    } else {
        progressBar_2->setValue(percent);
        labelspeedsend->setText(speedText);
        percentLabel->setText(sizes);
        labelRemaintimesend->setText(remaining);
    }
}

void FileTsItem::setBeginFt()
{
    m_bUnderWay = !m_bUnderWay;
    progressbarLabel->setText(RowText("等待传输..."));
    label_process->setText(RowText("传输中..."));
}

void FileTsItem::getFileInfo(QString& key, unsigned long& size) const
{
    key = m_strKey;
    size = m_uTotalSize;
}

// Holds only a path picked in the save dialog. After a plain accept it is empty, because that path
// goes out with the signal and is not stored in the row.
QString FileTsItem::getFilePathName() const
{
    return m_strSavePath.isEmpty() ? QString() : m_strSavePath;
}

QPixmap FileTsItem::getFilePixmap(const QString& path)
{
    // At the 32 x 32 of the icon places.
    return FileKindIcon(path).pixmap(32, 32);
}

QString FileTsItem::getFileName(const QString& text)
{
    return ft::StripPartialName(text);
}

// Creates the folder, parents included, when it is missing. A failure is only logged and the path
// is returned all the same, so the caller cannot tell from the result. The path ends in a
// separator, and a name can be appended directly.
QString FileTsItem::receiveFolder() const
{
    QString folder = ChatWindowServices::instance()->FileReceiveFolder();
    folder = ft::WithSeparator(folder);
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        RCS_LOG(2, "FileTsItem::receiveFolder", "%s", "----------------------接收文件夹创建失败");
    return folder;
}

// The row switches to its waiting state before the signal goes out, and the answer buttons
// disappear, so an offer cannot be accepted twice. The flag set first makes a later click on
// cancel end the transfer instead of refusing it.
void FileTsItem::AcceptClicked()
{
    m_bUnderWay = true;
    bt_continuetrans->hide();
    label_process->setText(RowText("等待传输..."));
    bt_cancel->setText(RowText("取消"));
    bt_accept->hide();
    bt_savewithpath->hide();
    const QString folder = receiveFolder();
    if (!m_uResumable) {
        // The offered name is the peer's: one safe name inside the receive folder.
        emit sigAcceptFileTrans(m_strKey, folder + ft::GuardExecutable(ft::SafeFileName(m_strFileText)), 0);
        return;
    }
    // The file text is the kept partial file (a path this program wrote): received again into it.
    emit sigReAcceptFileTrans(m_strKey, ft::GuardExecutable(m_strFileText), 0, RETRANS_KEEPPATH);
}

// Asks for the rest of a partly received file. The offset is the size of the partial file: with 3
// MiB on disk the peer is asked to go on at 3145728.
void FileTsItem::ContinueAcceptClicked()
{
    label_process->setText(RowText("等待传输..."));
    bt_cancel->setText(RowText("取消"));
    bt_accept->hide();
    bt_savewithpath->hide();
    bt_continuetrans->hide();
    m_bUnderWay = true;
    unsigned long offset = 0;
    QFile partial(m_strFileText);
    if (partial.open(QIODevice::ReadOnly)) {
        offset = static_cast<quint32>(partial.size());
    } else if (m_strFileText.endsWith(QLatin1String(".tmp"))) {
        m_strFileText.chop(4);
    }
    emit sigAcceptFileTrans(m_strKey, m_strFileText, offset);
}

// Lets the user choose where to save, then accepts the offer. The dialogs run their own event
// loop, so progress, closing notices and even the removal of this row can happen before they
// return. The buttons are hidden meanwhile and come back on the paths where the user has to decide
// again.
void FileTsItem::setSaveFilePath()
{
    bt_accept->hide();
    bt_savewithpath->hide();
    bt_continuetrans->hide();
    // While this is set, the panel does not remove the row on a closing notice but marks it, so
    // the row outlives its open dialog.
    m_bDialogOpen = true;
    // The file text may be the path of a partial file; the offered name is the better suggestion
    // and is replaced only when there is none.
    if (m_strOfferedName.isEmpty())
        m_strOfferedName = m_strFileText;
    // Closing all rows removes this one even while its dialog is open. The guarded pointer then
    // becomes null, and no member may be touched any more.
    QPointer<FileTsItem> self(this);
    ChatWindowServices* services = ChatWindowServices::instance();
    const QString chosen = services->ChooseSavePath(this, ft::SafeFileName(m_strOfferedName));
    if (!self)
        return;
    m_strSavePath = chosen;
    m_bDialogOpen = false;
    // Checked before the chosen path: the session has ended in the meantime, so even a valid
    // choice is dropped. The signal makes the panel carry out the removal it had put off.
    if (m_bClosedDuringDialog) {
        emit sigFtClosed(m_strKey);
        return;
    }
    // The dialog was cancelled, so the offer stands as before; the continue button returns only if
    // there is a partial file to continue.
    if (m_strSavePath.isEmpty()) {
        bt_accept->show();
        bt_savewithpath->show();
        bt_cancel->show();
        if (m_uResumable)
            bt_continuetrans->show();
        return;
    }
    // Saving elsewhere starts again at offset 0, so the kept partial file is of no further use and
    // is deleted together with any file at the new path.
    if (m_uResumable) {
        QFile::remove(m_strFileText);
        QFile::remove(m_strSavePath);
        // Whether the deletion worked is judged by the file still being there, which also treats a
        // path that never existed as success.
        if (QFileInfo::exists(m_strSavePath)) {
            services->ShowMessage(this, RowText("提示"), RowText(kInUse), 2);
            for (QWidget* button : {bt_accept, bt_savewithpath, bt_continuetrans, bt_cancel})
                button->show();
            return;
        }
        // The kind tells the receiver of the signal that the path is new, whereas AcceptClicked
        // sends RETRANS_KEEPPATH for the old one.
        emit sigReAcceptFileTrans(m_strKey, ft::GuardExecutable(m_strSavePath), 0, RETRANS_SAVEAS);
        return;
    }
    if (QFileInfo::exists(m_strSavePath)) {
        const bool agreed = services->Ask(this, RowText("提示"), RowText("已存在文件，确定覆盖吗？"));
        // The question ran an event loop as well. The dialog flag is already cleared by now, so a
        // closing notice that arrived during it has removed the row directly.
        if (!self)
            return;
        if (!agreed) {
            bt_accept->show();
            bt_savewithpath->show();
            return;
        }
        QFile::remove(m_strSavePath);
        if (QFileInfo::exists(m_strSavePath)) {
            services->ShowMessage(this, RowText("提示"), RowText(kInUse), 2);
            bt_accept->show();
            bt_savewithpath->show();
            return;
        }
    }
    emit sigAcceptFileTrans(m_strKey, ft::GuardExecutable(m_strSavePath), 0);
}

// Chooses between refusing and cancelling. An offer from the peer that is not under way is
// refused; one under way, or a file of the user's own in any state, is cancelled. In each case the
// panel removes the row in answer to the signal.
void FileTsItem::CancelClicked()
{
    if (m_iKind == 0) {
        if (m_bUnderWay) {
            m_bUnderWay = false;
            emit sigCancelandCloseItem(m_strKey);
        } else {
            emit sigRejectandCloseItem(m_strKey);
        }
        return;
    }
    emit sigCancelandCloseItem(m_strKey);
}

// ---- The panel ----------------------------------------------------------------------------------

FileTsWidget::FileTsWidget(QWidget* parent) : QWidget(parent)
{
    // Registered under both spellings, because queued connections look a type up by the name
    // written in the signal or slot, which may or may not carry the namespace.
    qRegisterMetaType<KOVXU::RETRANSTYPE>("KOVXU::RETRANSTYPE");
    qRegisterMetaType<KOVXU::RETRANSTYPE>("RETRANSTYPE");
    setObjectName(QStringLiteral("FileTsWidget"));
    resize(401, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tree serves as a flat list: one column, no header and no indentation, so each row's
    // widget fills the full width.
    treeWidget = new QTreeWidget(this);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setColumnCount(1);
    treeWidget->setHeaderLabel(QStringLiteral("1"));
    treeWidget->header()->hide();
    treeWidget->setFrameShape(QFrame::NoFrame);
    treeWidget->setIndentation(0);
    treeWidget->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(255, 246, 224); }"));
    layout->addWidget(treeWidget);
}

FileTsWidget::~FileTsWidget() = default;

// Packs its arguments into a record, so that offers and own files are added in one place whichever
// overload is called.
void FileTsWidget::addFsItem(const QString& sessionId, const QString& fileText, unsigned long size,
                             int resumable, int kind, const QString& offeredName, int position)
{
    FileTsRecord record;
    record.key = sessionId;
    record.fileText = fileText;
    record.totalSize = size;
    record.resumable = resumable;
    record.kind = kind;
    record.offeredName = offeredName;
    record.position = position;
    addFsItem(record);
}

void FileTsWidget::addFsItem(const FileTsRecord& record)
{
    // A row of the same key goes first, so the map never holds a row that is gone from the list.
    if (m_items.contains(record.key))
        removeItem(record.key);
    auto* entry = new QTreeWidgetItem;
    auto* row = new FileTsItem(this);
    // The order matters: setFTtype reads the text, the size and the resumable flag that
    // setFileInfo stores.
    row->setFileInfo(record);
    row->setFTtype(record.kind);
    const int count = treeWidget->topLevelItemCount();
    // A negative position puts the row at the top, and one beyond the end is cut to the end: with
    // 3 rows, 5 becomes 3.
    const int index = record.position < 0 ? 0 : qMin(record.position, count);
    treeWidget->insertTopLevelItem(index, entry);
    // The entry has to be in the tree before it can be given a widget; from then on the tree owns
    // the row.
    treeWidget->setItemWidget(entry, 0, row);
    entry->setSizeHint(0, QSize(0, 100));
    entry->setExpanded(true);
    m_items.insert(record.key, entry);
    connect(row, &FileTsItem::sigAcceptFileTrans, this, &FileTsWidget::slotSendAcceptFileRequest);
    connect(row, &FileTsItem::sigReAcceptFileTrans, this, &FileTsWidget::slotSendReAcceptFileRequest);
    connect(row, &FileTsItem::sigRejectandCloseItem, this, &FileTsWidget::slotSendRejectFileRequest);
    connect(row, &FileTsItem::sigCancelandCloseItem, this, &FileTsWidget::slotSendCancelFileRequest);
    connect(row, &FileTsItem::sigFtClosed, this, &FileTsWidget::slotFtClosed);
}

// Adds a file that waits for its turn, at the end of the list and so behind those already queued.
// The key must not be that of a row still wanted, since a row with the same key is replaced.
void FileTsWidget::addFsItem(const QString& path, const QString& key)
{
    if (path.isEmpty()) {
        RCS_LOG(1, "FileTsWidget::addFsItem", "%s", "传入的strFilePath为空！");
        return;
    }
    if (m_items.contains(key))
        removeItem(key);
    auto* entry = new QTreeWidgetItem;
    auto* row = new FileTsItem(this);
    row->setFileInfo(path, key);
    row->showQueued();
    treeWidget->addTopLevelItem(entry);
    treeWidget->setItemWidget(entry, 0, row);
    entry->setSizeHint(0, QSize(0, 100));
    m_items.insert(key, entry);
    // The page of a queued row has no button but cancel, so this is the only signal to connect.
    connect(row, &FileTsItem::sigCancelandCloseItem, this, &FileTsWidget::slotSendCancelFileRequest);
}

// Null for an unknown key, which is normal: a notice may arrive after the user has cancelled and
// the row is gone. The notice methods below test for it and drop such calls.
FileTsItem* FileTsWidget::item(const QString& key) const
{
    QTreeWidgetItem* entry = m_items.value(key);
    return entry ? qobject_cast<FileTsItem*>(treeWidget->itemWidget(entry, 0)) : nullptr;
}

// Walks the tree from top to bottom and looks each entry up in the map, so the keys come in the
// order shown on screen and not in the map's order.
QStringList FileTsWidget::keys() const
{
    QStringList out;
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* entry = treeWidget->topLevelItem(i);
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
            if (it.value() == entry)
                out << it.key();
    }
    return out;
}

void FileTsWidget::recvAcceptfileNotify(const QString& key, unsigned long)
{
    if (FileTsItem* row = item(key))
        row->setBeginFt();
}

void FileTsWidget::recvAcceptftStateNotify(const QString& key, unsigned long bytes)
{
    if (FileTsItem* row = item(key))
        row->setFtState(bytes);
}

// A row with its save dialog open is only marked. It reports back through sigFtClosed when the
// dialog returns, and slotFtClosed then removes it.
void FileTsWidget::recvAcceptftClosedNotify(const QString& key)
{
    FileTsItem* row = item(key);
    if (!row)
        return;
    if (row->dialogOpen()) {
        row->markClosedDuringDialog();
        return;
    }
    removeItem(key);
}

// Runs over a copy of the keys, because removeItem changes the map. No request signal is emitted,
// so the caller must end the transfers themselves where that is wanted.
void FileTsWidget::CloseAllItem()
{
    for (const QString& key : m_items.keys())
        removeItem(key);
    m_items.clear();
}

// Takes a row out of the map and the list without telling anyone; the slots that need it emit
// their signal themselves. An unknown key does nothing, so a second removal is harmless.
void FileTsWidget::removeItem(const QString& key)
{
    QTreeWidgetItem* entry = m_items.take(key);
    if (!entry)
        return;
    // Fetched before the entry leaves the tree, since the tree no longer knows the widget
    // afterwards.
    QWidget* row = treeWidget->itemWidget(entry, 0);
    const int index = treeWidget->indexOfTopLevelItem(entry);
    if (index >= 0)
        treeWidget->takeTopLevelItem(index);
    // The row may be the sender of the request being handled: deleted once control is back.
    if (row) {
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    // An entry taken out of the tree belongs to the caller, so it is deleted here; nothing else
    // refers to it once the map has let go of it.
    delete entry;
}

// Passes the request on and leaves the row in place, because the progress notices that follow find
// it by this key.
void FileTsWidget::slotSendAcceptFileRequest(QString key, QString path, unsigned long offset)
{
    emit sigAcceptFile(key, path, offset);
}

void FileTsWidget::slotSendReAcceptFileRequest(QString key, QString path, unsigned long offset,
                                               KOVXU::RETRANSTYPE kind)
{
    emit sigReAcceptFile(key, path, offset, kind);
}

// The row goes before the signal is emitted, so a receiver that answers with a closing notice for
// this key finds nothing left to remove. The key is passed by value and stays valid after that;
// cancelling works the same way.
void FileTsWidget::slotSendRejectFileRequest(QString key)
{
    removeItem(key);
    emit sigRejectFile(key);
}

void FileTsWidget::slotSendCancelFileRequest(QString key)
{
    removeItem(key);
    emit sigCancelFile(key);
}

// The session has already ended at this point, so the row is removed without a reject or cancel
// request.
void FileTsWidget::slotFtClosed(QString key)
{
    removeItem(key);
}

}  // namespace KOVXU
