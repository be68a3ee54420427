// The notice at the bottom right of the work area that a friend came online, or that the
// connection was lost. It hides itself three seconds after its last update. On a friend notice
// (both ids set) a click holds it until it loses activation, and a double-click opens the
// friend's details.
#pragma once

#include "client/UI/Base/BDialog.h"

class QTimer;
class Ui_OnlineTipsDlg;

namespace KOVXU {

class OnlineTipsDlg : public BDialog
{
    Q_OBJECT
public:
    explicit OnlineTipsDlg(QWidget* parent = nullptr);
    ~OnlineTipsDlg() override;

    // Places the notice again, sets text (may be rich text) and picture (a friend head: a missing
    // file gives the default head), restarts the three seconds and stores the ids. Does not show.
    void setTipInfo(const QString& systemId, const QString& userId, const QString& text,
                    const QString& picturePath);
    // Moves the notice into the work area's bottom right corner.
    void placeBottomRight();

    Ui_OnlineTipsDlg* form() const { return ui_; }
    QTimer* hideTimer() const { return m_timer; }

signals:
    void sig_openFriendProInfo(QString systemId, QString userId);

public slots:
    void onTimeOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool isFriendNotice() const { return !m_systemId.isEmpty() && !m_userId.isEmpty(); }

    Ui_OnlineTipsDlg* ui_;
    QTimer* m_timer;
    QString m_systemId;
    QString m_userId;
};

}  // namespace KOVXU
