// The popup at the bottom right of the work area that tells of a new e-mail: the mail icon, the
// subject and the sender. It closes (and deletes) itself after five seconds; a click on the
// subject or the sender hands the mail's reference back and closes it at once. Every notice gets
// a popup of its own.
#pragma once

#include "client/UI/Base/BDialog.h"

class QTimer;
class Ui_NewEmailTipsDlg;

namespace KOVXU {

class NewEmailTipsDlg : public BDialog
{
    Q_OBJECT
public:
    explicit NewEmailTipsDlg(QWidget* parent = nullptr);
    ~NewEmailTipsDlg() override;

    // Shows the subject and "来自 <sender>" and keeps the reference; neither shows the popup nor
    // touches the timer.
    void setEmailInfo(const QString& subject, const QString& sender, const QString& reference);

    Ui_NewEmailTipsDlg* form() const { return ui_; }
    QTimer* closeTimer() const { return m_timer; }

signals:
    // The user clicked the subject or the sender.
    void signalToGetNewEmail(const QString& reference);

public slots:
    void onTimeOut();
    void slotEmailTipsDlgclicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void elideLines();

    Ui_NewEmailTipsDlg* ui_;
    QTimer* m_timer = nullptr;
    QString m_reference;
    QString m_subject;
    QString m_from;
};

}  // namespace KOVXU
