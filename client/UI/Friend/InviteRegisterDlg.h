// The invitation to register: mobile numbers (one a line, or separated by commas or semicolons)
// that are sent to the portal with the user's display name; the portal's answer is shown. It
// deletes itself when closed.
#pragma once

#include "client/UI/Base/BDialog.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace KOVXU {

class InviteRegisterDlg : public BDialog
{
    Q_OBJECT

public:
    explicit InviteRegisterDlg(QWidget* parent = nullptr);

    void setNumbers(const QString& text);
    void setNumbersEnabled(bool enabled);
    // The numbers of the box, each checked: 11 digits, optionally after "+86"; the others are
    // given in bad.
    QStringList numbers(QStringList* bad = nullptr) const;

private slots:
    void onSend();
    void onResult(bool ok, const QString& text);

private:
    friend class InviteRegisterDlgTestAccess;
    QTextEdit* m_pNumbers = nullptr;
    QLabel* m_pStatus = nullptr;
    QPushButton* m_pSend = nullptr;
    bool m_bWaiting = false;
};

}  // namespace KOVXU
