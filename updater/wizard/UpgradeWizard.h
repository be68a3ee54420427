// The updater's windows: the tip shown while a slow version check runs, and the two-page wizard
// (start page with the new version's description, download page with the installer's progress)
// with its own button row. Moving on from either page ends this installation's clients; Next on
// the download page starts the verified installer. The wizard has no close box; Cancel and Escape
// follow the cancel rules of the current page, which depend on the forced mode.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

// What the wizard needs from the rest of the updater; the program fills it with the real steps,
// the suites with stand-ins.
struct WizardActions
{
    // Ends the running clients (may show the notice box).
    std::function<void()> endClients;
    // Runs on the download thread: downloads the installer, reporting progress values (0 to 100,
    // then 20000); false with *reason set when it failed.
    std::function<bool(const std::function<void(int)>& progress, std::string* reason)> download;
    // Verifies and starts the installer; false with *reason when it was not started.
    std::function<bool(std::string* reason)> install;
    // Ends the process with this code (the program: exit; the suites: record it).
    std::function<void(int)> exit;
    // Asks a question with OK and Cancel; true for OK.
    std::function<bool(QWidget* owner, const QString& text, const QString& caption)> ask;
};

class CTipDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CTipDlg(QWidget* parent = nullptr);
};

// Runs check on a thread of its own while the GUI thread's events go on; the tip shows once the
// check has taken delayMs and closes when it ends. Returns the check's result; *tipShown tells
// whether the tip was shown.
int RunCheckWithTip(const std::function<int()>& check, int delayMs, bool* tipShown = nullptr);

class CWizard : public QDialog
{
    Q_OBJECT
public:
    CWizard(const QString& description, bool forced, WizardActions actions, QWidget* parent = nullptr);
    ~CWizard() override;

    enum Button { kBack, kNext, kFinish, kCancel };
    QPushButton* WizardButton(Button which) const;
    int CurrentPage() const;
    QLabel* PageText(int page) const;  // the main text of a page
    QProgressBar* Progress() const { return m_progress; }
    QLabel* Percent() const { return m_percent; }
    QLabel* Counter() const { return m_counter; }
    QLabel* Bottom() const { return m_downloadBottom; }
    QTreeWidget* Files() const { return m_files; }

    // A progress value of the download, on the GUI thread (the download thread posts it).
    void UpdateProgress(int value);
    // The download failed: the reason is shown and a way out is offered, also in forced mode.
    void DownloadFailed(const QString& reason);

public slots:
    void reject() override;  // Cancel and Escape

private slots:
    void RunPostedSteps();

private:
    void OnBeginNext();
    void OnDownloadNext();
    void ActivateDownloadPage();
    QWidget* MakeBeginPage(const QString& description);
    QWidget* MakeDownloadPage();

    bool m_forced;
    bool m_failed = false;
    WizardActions m_actions;
    std::atomic<bool> m_downloadStarted{false};
    std::thread m_downloadThread;
    // What the download thread asks the GUI thread to do, in order (RunPostedSteps runs it).
    std::mutex m_stepsLock;
    std::vector<std::function<void(CWizard*)>> m_steps;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_buttons[4] = {};
    QLabel* m_beginText = nullptr;
    QLabel* m_downloadText = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_downloadBottom = nullptr;
    QProgressBar* m_progress = nullptr;
    QTreeWidget* m_files = nullptr;
};

// The skin: the style sheet file "MirelUpgrade.qss" in folder when it can be read, else the
// compiled-in one.
QString UpgradeStyleSheet(const QString& folder);

// The updater's message box: caption, text and icon as given, with an OK button, and a Cancel
// button when `withCancel`; the buttons read "确定" and "取消" and the box carries the object name
// "tipDialog" of the skin. Owned by the caller, not yet shown.
QMessageBox* MakeUpgradeMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                   const QString& text, bool withCancel);

// Runs such a box modally and deletes it; true when it ended with OK.
bool RunUpgradeMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text,
                          bool withCancel);
