#include "client/UI/MainWindow/KovMainWindow.h"

#include "client/core/RcsLogHolder.h"
#include "client/core/log/LogOne.h"
#include "client/logic/Login/LoginManager.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

KovMainWindow::KovMainWindow(QWidget* parent) : QWidget(parent), m_outStackedWidget(new QStackedWidget(this))
{
    setObjectName("KovMainWindow");
    setWindowTitle("Mirel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_outStackedWidget);

    auto* loginPage = new QWidget(m_outStackedWidget);
    loginPage->setObjectName("loginPage");
    auto* loginLayout = new QVBoxLayout(loginPage);
    loginLayout->addWidget(new QLabel("Mirel", loginPage));
    m_outStackedWidget->addWidget(loginPage);
    auto* mainPanel = new QWidget(m_outStackedWidget);
    mainPanel->setObjectName("mainPanel");
    m_outStackedWidget->addWidget(mainPanel);
    m_outStackedWidget->setCurrentIndex(kLoginPage);

    // The login page drives the session object from here on.
    LoginManager::GetInstance();
    intializeAccountManager();
}

KovMainWindow::~KovMainWindow() = default;

int KovMainWindow::CurrentPage() const
{
    return m_outStackedWidget->currentIndex();
}

bool KovMainWindow::AutoLoginAllowed(bool accountMarkedAutomatic)
{
    return accountMarkedAutomatic && !LoginManager::IsAutoLoginSuppressed();
}

bool KovMainWindow::intializeAccountManager()
{
    RCS_LOG_AT(2, "KOVXU::KovMainWindow::intializeAccountManager", "init current account begin...");
    RCS_LOG_AT(3, "KOVXU::KovMainWindow::intializeAccountManager", "automatic login %s",
               LoginManager::IsAutoLoginSuppressed() ? "off" : "on");
    // No account is remembered yet, so there is no account to log in automatically.
    return false;
}

void KovMainWindow::ShowNormal()
{
    showNormal();
    raise();
    activateWindow();
}

void KovMainWindow::slot_HotKeytoggle(int id, uint, uint)
{
    if (id == 2000) {
        ShowNormal();
        emit signalSetHotKeyBackToSys(2000);
    }
}

}  // namespace KOVXU
