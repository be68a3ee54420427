// A 60 x 60 tile of one web application: its icon and name; a click opens the application's
// address in the user's browser, with the user's token for applications that sign on with it. A
// tile may carry a small badge at its top right corner, shown while the mouse is over the tile:
// a delete badge (mode 1) or an add badge (mode 2); mode 0 has none.
#pragma once

#include "client/services/CAB/CABRecords.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QToolButton>

namespace KOVXU {
class ClickLabel;
}

class ApplicationToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ApplicationToolButton(QWidget* parent = nullptr);

    // Fills the tile from the record and makes the badge of the mode; called once per tile.
    void setAppInfo(AppInfo info, int mode);
    QString appId() const { return m_appId; }
    int mode() const { return m_mode; }
    // Sets the tile's icon to the picture file at path.
    void setAppIcon(const QString& path);
    KOVXU::ClickLabel* badge() const { return m_badge; }

    // The address a click opens: the application's address, with "_token=" and the token (encoded)
    // as a further query item when sso is "1". Empty for an address that is not http or https.
    static QUrl LaunchUrl(const QString& appUrl, const QString& sso, const QString& token);

signals:
    void TopRightButtonClicked(QString _buttonID, int _buttonType);

public slots:
    void openAppUrl();
    void Slot_Button_Clicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_appUrl;
    QString m_appId;
    QString m_sso;
    KOVXU::ClickLabel* m_badge = nullptr;
    int m_mode = 0;
};
