#include "client/UI/Dialog/ApplicationToolButton.h"

#include "client/UI/Widget/ClickLabel.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Panel/PanelServices.h"

#include <QtCore/QFileInfo>
#include <QtGui/QDesktopServices>
#include <QtGui/QIcon>

ApplicationToolButton::ApplicationToolButton(QWidget* parent) : QToolButton(parent)
{
    setFixedSize(60, 60);
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // (Without the stray ";" after the rule that the sheet had, which Qt could not parse.)
    setStyleSheet(QStringLiteral(
        "QToolButton:hover{border-radius:3px;border:1px solid #fdd399;min-height:60px;max-height:60px;"
        "\tbackground-color:#ffe7c6;}"));
    connect(this, &QToolButton::clicked, this, &ApplicationToolButton::openAppUrl);
}

void ApplicationToolButton::setAppInfo(AppInfo info, int mode)
{
    m_mode = mode;
    if (mode == 1 || mode == 2) {
        m_badge = new KOVXU::ClickLabel(this);
        m_badge->setFixedSize(16, 16);
        m_badge->setObjectName(QStringLiteral("mLabelDelete"));
        const QString picture = mode == 1 ? QStringLiteral(":/Icon/Skins_1/Icon/btn_ChatsDelete.png")
                                          : QStringLiteral(":/Icon/Skins_1/Icon/btn_AddApp.png");
        m_badge->setStyleSheet(
            QStringLiteral("#mLabelDelete{image:url(%1);border-radius:8px;border:1px solid #e2f0fc;"
                           "background:transparent;}#mLabelDelete:hover{background:#e2f0fc;}")
                .arg(picture));
        m_badge->move(width() - 16, 2);
        m_badge->hide();
        connect(m_badge, &KOVXU::ClickLabel::clicked, this, &ApplicationToolButton::Slot_Button_Clicked);
    }
    QString folder = PanelServices::instance()->AppIconFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The icon name comes with the server's list: only a plain file name inside the icon folder.
    const QString iconName = info.IconName;
    const bool plainName = !iconName.isEmpty() && !iconName.contains(QLatin1Char('/')) &&
                           !iconName.contains(QLatin1Char('\\')) && iconName != QLatin1String("..");
    if (plainName && QFileInfo::exists(folder + iconName))
        setIcon(QIcon(folder + iconName));
    else
        setIcon(QIcon(QStringLiteral(":/Other/Skins_1/Icon/Logo.png")));
    setText(info.Name);
    setToolTip(info.Name);
    m_appUrl = info.AppURL;
    m_appId = info.appID;
    m_sso = info.SSO;
}

void ApplicationToolButton::setAppIcon(const QString& path)
{
    setIcon(QIcon(path));
}

QUrl ApplicationToolButton::LaunchUrl(const QString& appUrl, const QString& sso, const QString& token)
{
    QUrl url(appUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return QUrl();
    if (sso == QLatin1String("1")) {
        // The token joins the address's query as one more item, encoded, so that it neither
        // breaks an existing query nor changes the address by what it contains.
        const QString item = QStringLiteral("_token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
        const QString query = url.query(QUrl::FullyEncoded);
        url.setQuery(query.isEmpty() ? item : query + QLatin1Char('&') + item, QUrl::StrictMode);
    }
    return url;
}

void ApplicationToolButton::openAppUrl()
{
    const QUrl url = LaunchUrl(
        m_appUrl, m_sso, m_sso == QLatin1String("1") ? PanelServices::instance()->GetToken() : QString());
    if (url.isEmpty()) {
        RCS_LOG(1, "ApplicationToolButton::openAppUrl", "application %s has no web address",
                m_appId.toUtf8().constData());
        return;
    }
    QDesktopServices::openUrl(url);
}

void ApplicationToolButton::Slot_Button_Clicked()
{
    emit TopRightButtonClicked(m_appId, m_mode);
}

void ApplicationToolButton::enterEvent(QEvent* event)
{
    QToolButton::enterEvent(event);
    if (m_badge)
        m_badge->show();
}

void ApplicationToolButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    if (m_badge)
        m_badge->hide();
}
