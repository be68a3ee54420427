#include "client/UI/Dialog/AddAppDlg.h"

#include "client/UI/Dialog/ApplicationToolButton.h"
#include "client/UI/Dialog/ui_AddAppDlg.h"
#include "client/UI/Widget/FlowLayout.h"
#include "client/logic/Panel/PanelServices.h"

#include <QtCore/QEvent>

namespace KOVXU {

AddAppDlg::AddAppDlg(QWidget* parent) : BDialog(parent, true), ui_(new Ui::AddAppDlg)
{
    ui_->setupUi(mWorkWidget);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinButtonHidden(false);
    setTitle(QStringLiteral("添加应用"));
    resize(500, 200);
    m_myAppIds.clear();
    m_addAllowed = true;
    PanelServices* services = PanelServices::instance();
    connect(services, &PanelServices::SigGetSysAppInfoResult, this, &AddAppDlg::SlotGetAllApplicationResult);
    connect(services, &PanelServices::SignalAppIcon, this, &AddAppDlg::SlotAppIcon);
    connect(services, &PanelServices::SigAddAppResult, this, &AddAppDlg::onAddMyApplicationResult);
    services->RequestGetSysAppInfo(0);
}

AddAppDlg::~AddAppDlg()
{
    delete ui_;
}

void AddAppDlg::setMyAppIds(const QStringList& ids)
{
    m_myAppIds = ids;
}

void AddAppDlg::SlotGetAllApplicationResult(bool ok, const QString&, const AppInfoMap& apps, int type)
{
    if (!ok || type != 0)
        return;
    m_tiles.clear();
    QWidget* container = ui_->scrollAreaWidgetContentsAllApp;
    if (QLayout* old = container->layout()) {
        for (ApplicationToolButton* tile : container->findChildren<ApplicationToolButton*>())
            delete tile;
        delete old;
    }
    for (const AppInfo& info : apps) {
        bool seen = false;
        for (ApplicationToolButton* tile : m_tiles)
            seen = seen || tile->appId() == info.appID;
        if (seen)
            continue;
        auto* tile = new ApplicationToolButton(this);
        tile->setAppInfo(info, 2);
        m_tiles.append(tile);
    }
    auto* layout = new FlowLayout(nullptr, 6, 6, 6);
    for (ApplicationToolButton* tile : m_tiles) {
        layout->addWidget(tile);
        tile->installEventFilter(this);
        connect(tile, &ApplicationToolButton::TopRightButtonClicked, this,
                &AddAppDlg::onAddMyApplicationClicked);
    }
    container->setLayout(layout);
}

bool AddAppDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        for (ApplicationToolButton* tile : m_tiles)
            if (tile == watched && m_myAppIds.contains(tile->appId(), Qt::CaseSensitive))
                return true;  // the user has it: no add badge
    }
    return BDialog::eventFilter(watched, event);
}

void AddAppDlg::SlotAppIcon(const QString& appId, bool ok, const QString& path)
{
    if (!ok)
        return;
    for (ApplicationToolButton* tile : m_tiles)
        if (tile->appId() == appId)
            tile->setAppIcon(path);
}

void AddAppDlg::onAddMyApplicationClicked(QString appId, int type)
{
    if (!m_addAllowed || type != 2)
        return;
    PanelServices* services = PanelServices::instance();
    // Offline the request is not sent and no answer comes, so the badges stay usable.
    if (services->IsOffline())
        return;
    services->RequestAddApp(QStringList{appId});
    m_addAllowed = false;
}

void AddAppDlg::onAddMyApplicationResult(bool, const QString&)
{
    m_addAllowed = true;
}

}  // namespace KOVXU
