// The network and proxy dialog of the login page: no proxy, an HTTP proxy with address, port,
// user name and password, or the system browser's proxy settings. It reads the stored choice when
// it is made and stores the new one on "确定" (the proxy type and record in the system scope of the
// settings store, which keeps the password protected at rest); the connection code reads them each
// time it connects. Choosing no proxy or the browser's settings keeps the stored record for a later
// return to the HTTP proxy. Modal, deleted when it closes; it notifies nobody.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Settings/ui_KovNetWorkSetDlg.h"

namespace KOVXU {

class KovNetWorkSetDlg : public BDialog, public Ui::KovNetWorkSetDlg
{
    Q_OBJECT
public:
    explicit KovNetWorkSetDlg(QWidget* parent = nullptr);

public slots:
    void onTypeComboBoxIndexChanged(int index);
    void onDlgBottomButtonGroupClicked(int id);

private:
    void loadSettings();
    // The four edits enabled and filled from the stored record, or disabled and empty.
    void showRecord(bool http);
};

}  // namespace KOVXU
