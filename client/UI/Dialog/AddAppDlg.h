// The application centre ("添加应用"): every system application as a tile with an add badge; a
// click on a badge adds that application to the user's own. Applications the user already has
// show no badge. One add request at a time.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/services/CAB/CABRecords.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class ApplicationToolButton;

namespace Ui {
class AddAppDlg;
}

namespace KOVXU {

class AddAppDlg : public BDialog
{
    Q_OBJECT
public:
    explicit AddAppDlg(QWidget* parent = nullptr);
    ~AddAppDlg() override;

    // The ids of the applications the user already has.
    void setMyAppIds(const QStringList& ids);
    QStringList myAppIds() const { return m_myAppIds; }
    const QList<ApplicationToolButton*>& tiles() const { return m_tiles; }
    bool addAllowed() const { return m_addAllowed; }
    Ui::AddAppDlg* form() const { return ui_; }

public slots:
    void SlotGetAllApplicationResult(bool ok, const QString& message, const AppInfoMap& apps, int type);
    void SlotAppIcon(const QString& appId, bool ok, const QString& path);
    void onAddMyApplicationClicked(QString appId, int type);
    void onAddMyApplicationResult(bool ok, const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Ui::AddAppDlg* ui_;
    QList<ApplicationToolButton*> m_tiles;
    QStringList m_myAppIds;
    bool m_addAllowed = true;
};

}  // namespace KOVXU
