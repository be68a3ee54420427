// The bind dialog: one small form for six tasks on the user's account, chosen by a mode before it
// is shown: bind a mobile number with a verification code sent by short message (0), bind an
// e-mail address confirmed by a mail (1), unbind the mobile number with a code (2), unbind the
// e-mail address (3), bind a microblog account by its user name and password (4) and unbind it
// (5). Modes 0 to 3 send the portal's requests and wait for their answers, closing on a confirmed
// one; modes 4 and 5 hand a request to the microblog service and close at once. Refusals and
// failed answers are message boxes, and the dialog stays open with the user's input; a button
// pressed while the client is offline closes it. Both buttons follow the network status.
//
// The opener creates it, calls setBindType once, connects the result signals, runs it with
// exec() and deletes it. What it asks of the rest of the program goes through BindServices.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Dialog/ui_BindMobileDlg.h"

#include <cstdint>

namespace KOVXU {

class BindMobileDlg : public BDialog, public Ui::BindMobileDlg
{
    Q_OBJECT
public:
    enum Mode : int32_t {
        kBindMobile = 0,
        kBindEmail = 1,
        kUnbindMobile = 2,
        kUnbindEmail = 3,
        kBindMicroblog = 4,
        kUnbindMicroblog = 5,
    };

    explicit BindMobileDlg(QWidget* parent);

    // Arranges the form for the mode; account is the bound microblog user name shown in mode 5.
    void setBindType(int mode, const QString& account);
    int bindType() const { return m_mode; }

signals:
    void signalBindMobileOk(QString _mobileNum);
    void signalBindEmailOk(QString _email);
    void signalUnBindMobileOk();
    void signalUnBindEmailOk();

public slots:
    void on_pushButtonAuthCode_clicked();
    void on_pushButtonBind_clicked();
    void SLotRequestAuthCodeResult(bool bIsSuccess, QString& qstrSTCode);
    void SLotRequestBindMobileResult(bool bIsSuccess, QString& qstrNumorEmail);
    void SLotRequestCancelBind(bool bIsSuccess, QString& qstrReason);
    // 1 enables both buttons, any other status disables them.
    void slot_NetworkStatus(int status);

private:
    // The offline refusal: a tip, then the dialog closes. True when the client is offline.
    bool refuseOffline();
    void bindMicroblog(bool bind);

    int32_t m_mode;
    QString m_identity;
    int32_t m_netStatus;
};

}  // namespace KOVXU
