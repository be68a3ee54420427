// The incoming-call tip: a small always-on-top notice at the bottom right of the screen's work area
// with a ringing animation, the caller's text and an answer and a reject button. It knows nothing
// of calls: it shows a text, rings while shown (the ring tone starts at every show and stops at
// either button or a close) and reports the user's choice. Closing it through its title bar
// counts as a rejection. Its owner keeps it and shows it again for the next call.
//
// GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"

class QLabel;
class QPushButton;

namespace KOVXU {

class VoipCallTipDlg : public BDialog
{
    Q_OBJECT
public:
    explicit VoipCallTipDlg(QWidget* parent = nullptr);
    ~VoipCallTipDlg() override;

    // Shows the text as plain text, wrapped.
    void SetLabelText(const QString& text);
    QString labelText() const { return m_labelText; }
    // Stops the ring tone when it plays.
    void stopRing();
    bool ringing() const { return !m_ringStopped; }

signals:
    void sgnl_ButtonAcceptClick();
    void sgnl_ButtonRejectClick();

public slots:
    void slt_clickAccept();
    void slt_clickReject();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startRing();

    QLabel* labelMovie = nullptr;
    QLabel* TextTipLabel = nullptr;
    QPushButton* AcceptButton = nullptr;
    QPushButton* RejectButton = nullptr;
    QString m_labelText;
    bool m_ringStopped = true;
};

}  // namespace KOVXU
