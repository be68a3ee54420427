// Modal tip and confirmation box whose text may carry links to a group ("GID:" id), a user ("FID:"
// id) or a group member ("GMID:" id ":" flag). A click on a link leaves the box open and emits the
// matching signal, so the opener can show the details beside it. Used through showTip, or built
// with new, wired, filled with setTipInfo and the button setters, run with exec() and deleted.
//
// Icon types: 0 success, 1 warning (confirmations), 2 failure, 3 none (picture hidden); pictures
// are files below "../Resources/". The result is 1 for the left button, 0 otherwise.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Base/LookType.h"
#include "client/UI/Base/ui_TipDlg.h"

namespace KOVXU {

class TipDlg : public BDialog, public Ui::TipDlg
{
    Q_OBJECT
public:
    explicit TipDlg(QWidget* parent = nullptr);

    // titleIcon is accepted and not shown. Only a warning tip (icon type 1) has the right button.
    static int showTip(QWidget* parent, const QString& title, const QString& titleIcon, const QString& text,
                       int iconType, bool agreeWording);

    // Title, text and picture; titleIcon is accepted and not shown.
    void setTipInfo(const QString& title, const QString& titleIcon, const QString& text, int iconType);
    void setText(const QString& text);
    void setIconType(int iconType);
    void setCancelButtonHidden(bool hidden);
    void setAgreeButtons(bool agreeWording);
    // The look type sent with later group links; 1 until set.
    void setLookType(LOOK_TYPE lookType);

signals:
    void lookupGrpDetails(LOOK_TYPE lookType, QString groupId);
    void loopupFriendDetails(QString systemId, QString userId);
    void lookFGroupMemberDetails(bool isFriend);

private slots:
    void onLinkLabelClicked(const QString& link);

private:
    LOOK_TYPE m_lookType;
};

}  // namespace KOVXU

Q_DECLARE_METATYPE(LOOK_TYPE)
