// The close choice of the main panel: minimise to the tray or quit, and whether to ask again. The
// dialog only reports the choice; the main window applies and stores it.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Dialog/ui_QuitOrMinDlg.h"

#include <QtCore/QList>

namespace KOVXU {

class QuitOrMinDlg : public BDialog, public Ui::QuitOrMinDlg
{
    Q_OBJECT
public:
    explicit QuitOrMinDlg(QWidget* parent = nullptr);

    // {minimise chosen, "不再提醒" ticked}.
    QList<bool> getCheckedStates() const;

    // Without a tray to hide in, the minimise choice minimises to the task bar and says so.
    void offerTaskBarInsteadOfTray();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_bottomButtonGroup_clicked(int id);

private:
    void fitTexts();
};

}  // namespace KOVXU
