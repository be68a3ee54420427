/*
 * Runs the slow work on worker threads and brings each result back to the GUI thread through
 * queued calls, so widgets are touched on the GUI thread alone. RunCheckWithTip spins a local
 * event loop until its worker queues the quit. In CWizard, Next leads from OnBeginNext to
 * ActivateDownloadPage, which starts the download thread; that thread queues steps which
 * RunPostedSteps turns into UpdateProgress or DownloadFailed calls. These set the buttons and so
 * decide whether OnDownloadNext or reject can be the way out. The object names given to the
 * widgets are the handles by which the style sheet from UpgradeStyleSheet can address them.
 */
#include "updater/wizard/UpgradeWizard.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// Both texts are UTF-8 bytes in plain char arrays, so each use goes through QString::fromUtf8.
const char kNextHint[] = "点击“下一步”，继续…";
const char kCancelQuestion[] = "您确定要取消升级吗？";

QLabel* Title(const QString& text, QWidget* parent)
{
    QLabel* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("wizardTitle"));
    QFont font = label->font();
    font.setFamily(QStringLiteral("STZHONGS"));
    font.setPixelSize(25);
    font.setWeight(QFont::Black);
    label->setFont(font);
    return label;
}

// The band has no text or picture of its own; only its width is fixed here, and a style sheet can
// reach it by its object name.
QWidget* SideBand(QWidget* parent)
{
    QLabel* band = new QLabel(parent);
    band->setObjectName(QStringLiteral("wizardBand"));
    band->setFixedWidth(110);
    return band;
}

}  // namespace

// These flags leave a title but no close button. Escape can still hide the tip, which does not end
// the check: RunCheckWithTip waits for its worker, not for this dialog.
CTipDlg::CTipDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("正在检测..."));
    setObjectName(QStringLiteral("tipDialog"));
    QLabel* text = new QLabel(QStringLiteral("正在检测升级，请稍侯…"), this);
    text->setAlignment(Qt::AlignCenter);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    setFixedSize(240, 60);
}

// Shows the tip only for a slow check. With delayMs 500 and a check of 200 ms, the loop quits
// first, the timer is stopped and the result comes back with *tipShown false. The caller must be
// on the GUI thread, since the tip is created here.
int RunCheckWithTip(const std::function<int()>& check, int delayMs, bool* tipShown)
{
    QEventLoop loop;
    CTipDlg tip;
    QTimer tipTimer;
    tipTimer.setSingleShot(true);
    bool shown = false;
    QObject::connect(&tipTimer, &QTimer::timeout, &tip, [&] {
        shown = true;
        tip.show();
    });
    tipTimer.start(delayMs);
    int result = 0;
    std::thread worker([&] {
        result = check();
        // The quit has to be queued: a check that ends before loop.exec() would otherwise call
        // quit on a loop not yet running, which has no effect, and exec would then never return. A
        // queued call waits until the loop handles events.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    // The join makes the worker's write to result visible here, and keeps the locals it captured
    // by reference alive until it has finished.
    worker.join();
    tipTimer.stop();
    tip.close();
    if (tipShown)
        *tipShown = shown;
    return result;
}

CWizard::CWizard(const QString& description, bool forced, WizardActions actions, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_forced(forced),
      m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("upgradeWizard"));
    // The order of the two addWidget calls fixes the page numbers: 0 is the start page, 1 the
    // download page. CurrentPage, PageText, OnBeginNext and reject rely on them. The stack becomes
    // the owner of both pages, which are created without a parent.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(MakeBeginPage(description));
    m_pages->addWidget(MakeDownloadPage());

    // The button row: Back and Cancel, Next and Finish; Help is never shown, Finish never enabled.
    QHBoxLayout* row = new QHBoxLayout;
    row->addStretch(1);
    // The order must match the Button enum, because the loop index is the enum value: i = 1
    // creates the button later reached as m_buttons[kNext].
    const char* const texts[] = {"< 上一步(&B)", "下一步(&N) >", "完成", "取消"};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf8(texts[i]), this);
        // Push buttons in a dialog are auto-default, so a focused Cancel would take over the
        // Return key.
        m_buttons[i]->setAutoDefault(false);
        row->addWidget(m_buttons[i]);
    }
    m_buttons[kFinish]->setEnabled(false);
    m_buttons[kFinish]->hide();
    // Return presses Next while it is enabled, as in any wizard.
    m_buttons[kNext]->setDefault(true);
    connect(m_buttons[kNext], &QPushButton::clicked, this, [this] {
        if (CurrentPage() == 0)
            OnBeginNext();
        else
            OnDownloadNext();
    });
    connect(m_buttons[kCancel], &QPushButton::clicked, this, &CWizard::reject);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(row);
    setFixedSize(600, 400);

    // The start page's activation.
    setWindowTitle(QStringLiteral("在线升级 - 起始页"));
    m_buttons[kBack]->setEnabled(false);
    m_buttons[kNext]->setEnabled(true);
}

// Destroying a std::thread that is still joinable terminates the process. The join stands in the
// destructor body because the thread uses m_stepsLock and m_steps, which are destroyed right after
// it; closing therefore waits until a running download returns.
CWizard::~CWizard()
{
    if (m_downloadThread.joinable())
        m_downloadThread.join();
}

QWidget* CWizard::MakeBeginPage(const QString& description)
{
    QWidget* page = new QWidget;
    QHBoxLayout* layout = new QHBoxLayout(page);
    layout->addWidget(SideBand(page));
    QVBoxLayout* column = new QVBoxLayout;
    column->addWidget(Title(QStringLiteral("在线升级"), page));
    m_beginText =
        new QLabel(QStringLiteral("该向导将帮助你完成 Mirel 的在线升级。") + "\n\n" + description, page);
    m_beginText->setWordWrap(true);
    // The description comes from the caller. As plain text, something like <b> in it is shown as
    // typed instead of being read as markup.
    m_beginText->setTextFormat(Qt::PlainText);
    m_beginText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_beginText, 1);
    // The proxy button of the original page: hidden, no action.
    QPushButton* proxy = new QPushButton(QStringLiteral("代理服务器"), page);
    proxy->hide();
    column->addWidget(new QLabel(QString::fromUtf8(kNextHint), page), 0, Qt::AlignRight);
    layout->addLayout(column, 1);
    return page;
}

QWidget* CWizard::MakeDownloadPage()
{
    QWidget* page = new QWidget;
    QHBoxLayout* layout = new QHBoxLayout(page);
    layout->addWidget(SideBand(page));
    QVBoxLayout* column = new QVBoxLayout;
    column->addWidget(Title(QStringLiteral("下载文件"), page));
    m_downloadText = new QLabel(QStringLiteral("正在下载升级文件，请稍侯…"), page);
    m_downloadText->setWordWrap(true);
    column->addWidget(m_downloadText);
    m_files = new QTreeWidget(page);
    m_files->setRootIsDecorated(false);
    m_files->setHeaderLabels({QStringLiteral("文件"), QStringLiteral("类型")});
    m_files->header()->resizeSection(0, 240);
    QTreeWidgetItem* row = new QTreeWidgetItem({QStringLiteral("Setup.exe"), QStringLiteral("安装程序")});
    row->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    m_files->addTopLevelItem(row);
    column->addWidget(m_files, 1);
    QHBoxLayout* figures = new QHBoxLayout;
    figures->addWidget(new QLabel(QStringLiteral("下载进度"), page));
    figures->addStretch(1);
    figures->addWidget(new QLabel(QStringLiteral("已下载："), page));
    m_counter = new QLabel(QStringLiteral("0/1"), page);
    figures->addWidget(m_counter);
    figures->addWidget(new QLabel(QStringLiteral("总进度："), page));
    m_percent = new QLabel(QStringLiteral("0%"), page);
    figures->addWidget(m_percent);
    column->addLayout(figures);
    m_progress = new QProgressBar(page);
    // The maximum doubles as the mark of a finished download: ActivateDownloadPage compares the
    // bar's value with it.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);
    m_downloadBottom = new QLabel(page);
    column->addWidget(m_downloadBottom, 0, Qt::AlignRight);
    layout->addLayout(column, 1);
    return page;
}

QPushButton* CWizard::WizardButton(Button which) const
{
    return m_buttons[which];
}

int CWizard::CurrentPage() const
{
    return m_pages->currentIndex();
}

QLabel* CWizard::PageText(int page) const
{
    return page == 0 ? m_beginText : m_downloadText;
}

void CWizard::OnBeginNext()
{
    if (m_actions.endClients)
        m_actions.endClients();
    m_pages->setCurrentIndex(1);
    ActivateDownloadPage();
}

// On the first call the bar stands at 0 of 100, so Next starts disabled and is enabled later by
// UpdateProgress. Hiding Cancel in forced mode does not stop Escape, which reject() has to refuse
// itself.
void CWizard::ActivateDownloadPage()
{
    setWindowTitle(QStringLiteral("在线升级 - 文件下载"));
    const bool done = m_progress->value() == m_progress->maximum();
    m_buttons[kBack]->setEnabled(false);
    m_buttons[kNext]->setEnabled(done);
    m_buttons[kCancel]->setVisible(!m_forced);
    m_buttons[kCancel]->setEnabled(!m_forced);
    // The download runs once per process, however often the page becomes active.
    if (m_downloadStarted.exchange(true) || !m_actions.download)
        return;
    // The thread gets its own copy of the callable and so does not read m_actions, which the GUI
    // thread uses.
    auto download = m_actions.download;
    // The thread posts to this window, which joins it before it goes, so no post outlives it.
    // Each step waits in this window's own queue, under its own lock, and a plain queued call tells
    // the GUI thread to run what waits: what a step carries is handed over under that lock, not
    // inside Qt's event queue.
    m_downloadThread = std::thread([this, download] {
        const auto post = [this](std::function<void(CWizard*)> step) {
            {
                std::lock_guard<std::mutex> lock(m_stepsLock);
                m_steps.push_back(std::move(step));
            }
            // The slot is looked up by its name at run time, so renaming RunPostedSteps means
            // changing this string too. The lock is already released here.
            QMetaObject::invokeMethod(this, "RunPostedSteps", Qt::QueuedConnection);
        };
        std::string reason;
        const bool ok =
            download([&](int value) { post([value](CWizard* w) { w->UpdateProgress(value); }); }, &reason);
        // Success posts nothing of its own: the page is finished by a progress value of 10000 or
        // more, without which Next would stay disabled.
        if (!ok)
            post([reason](CWizard* w) { w->DownloadFailed(QString::fromStdString(reason)); });
    });
}

// Takes the whole list at once and runs it without the lock, so the download thread can go on
// posting meanwhile. If three steps were posted before the first call arrives, that call runs all
// three in order and the other two find an empty list.
void CWizard::RunPostedSteps()
{
    std::vector<std::function<void(CWizard*)>> steps;
    {
        std::lock_guard<std::mutex> lock(m_stepsLock);
        steps.swap(m_steps);
    }
    for (const auto& step : steps)
        step(this);
}

// A value of 37 sets the bar to 37 and the text to "37%". A value of 100 fills the bar but leaves
// Next disabled; 20000 is first capped to 100 and then also enters the last branch, which enables
// Next.
void CWizard::UpdateProgress(int value)
{
    if (value > 0)
        m_progress->setValue(std::min(value, 100));
    m_percent->setText(QString::number(std::min(value, 100)) + '%');
    m_counter->setText(QStringLiteral("0/1"));
    if (value >= 10000) {
        m_progress->setValue(100);
        m_percent->setText(QStringLiteral("100%"));
        m_downloadBottom->setText(QString::fromUtf8(kNextHint));
        m_downloadText->setText(QStringLiteral("下载完毕。"));
        m_buttons[kBack]->setEnabled(false);
        m_buttons[kNext]->setEnabled(true);
    }
}

void CWizard::DownloadFailed(const QString& reason)
{
    // Opens the way out in reject(), which in forced mode refuses to leave the download page until
    // this is set.
    m_failed = true;
    m_downloadText->setText(QStringLiteral("下载失败：") + reason);
    m_downloadText->setObjectName(QStringLiteral("downloadFailed"));
    // A changed object name does not restyle a widget already shown; unpolish and polish make the
    // style sheet rules apply again.
    m_downloadText->style()->unpolish(m_downloadText);
    m_downloadText->style()->polish(m_downloadText);
    m_buttons[kNext]->setEnabled(false);
    if (m_forced) {
        // A forced update cannot go on without its installer; the user can still leave.
        m_downloadBottom->setText(QStringLiteral("此次更新是关键更新，请稍后重试。"));
        m_buttons[kCancel]->setText(QStringLiteral("退出"));
        m_buttons[kCancel]->setVisible(true);
        m_buttons[kCancel]->setEnabled(true);
    }
}

void CWizard::OnDownloadNext()
{
    // endClients may show a box, which handles events while it is open; the disabled window keeps
    // a second click on Next from entering this method again.
    setEnabled(false);
    if (m_actions.endClients)
        m_actions.endClients();
    setEnabled(true);
    // Next is enabled only once the download thread has ended (done or failed): it is joined
    // before the process ends, which it does without this window's destructor.
    if (m_downloadThread.joinable())
        m_downloadThread.join();
    std::string reason;
    if (m_actions.install)
        m_actions.install(&reason);
    // Called without a check, unlike the other actions, so exit must be set. If it returns, as a
    // recording one does, the window simply stays open.
    m_actions.exit(0);
}

void CWizard::reject()
{
    // Without an ask action the answer counts as no, so nothing is cancelled.
    const auto ask = [this](const char* text, const char* caption) {
        return m_actions.ask && m_actions.ask(this, QString::fromUtf8(text), QString::fromUtf8(caption));
    };
    // On the start page no download thread exists yet, so closing the dialog is enough and control
    // returns to the code that ran it. The download page leaves through the exit action instead.
    if (CurrentPage() == 0) {
        if (!m_forced) {
            if (ask(kCancelQuestion, "确认"))
                QDialog::reject();
            return;
        }
        if (ask("此次更新是关键更新，如果取消将无法继续登录！\n您确定要取消升级吗？", "确认")) {
            if (m_actions.endClients)
                m_actions.endClients();
            QDialog::reject();
        }
        return;
    }
    if (m_forced) {
        // Refused while the download may still succeed; after a failure the way out is offered
        // (the failed download's thread has ended and is joined first).
        if (m_failed) {
            if (m_downloadThread.joinable())
                m_downloadThread.join();
            m_actions.exit(-1);
        }
        return;
    }
    if (ask(kCancelQuestion, "取消下载"))
        m_actions.exit(-1);
}

QString UpgradeStyleSheet(const QString& folder)
{
    // The compiled-in skin sits in a static library, whose resources register only on request.
    Q_INIT_RESOURCE(upgrade);
    // The name is appended directly, so folder must end with a separator: "skin/" gives
    // "skin/MirelUpgrade.qss", while "skin" would give "skinMirelUpgrade.qss". A file that opens
    // is used even when it is empty.
    QFile file(folder + QStringLiteral("MirelUpgrade.qss"));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll());
    QFile builtIn(QStringLiteral(":/upgrade/MirelUpgrade.qss"));
    return builtIn.open(QIODevice::ReadOnly) ? QString::fromUtf8(builtIn.readAll()) : QString();
}

QMessageBox* MakeUpgradeMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                   const QString& text, bool withCancel)
{
    auto* box = new QMessageBox(icon, caption, text, QMessageBox::NoButton, owner);
    box->setObjectName(QStringLiteral("tipDialog"));
    box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    if (withCancel)
        box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    return box;
}

bool RunUpgradeMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text,
                          bool withCancel)
{
    QMessageBox* box = MakeUpgradeMessageBox(owner, icon, caption, text, withCancel);
    box->exec();
    // With custom buttons the return value of exec() does not tell the role, so the clicked button
    // is asked for it, before the box that owns it is deleted. With OK as the only button, Escape
    // counts as OK, so the result is true.
    const bool ok = box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
    delete box;
    return ok;
}
