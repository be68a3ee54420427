// The group notice editor: the notice text (at most 1000 GBK bytes, cut at a character boundary
// as it is typed or pasted) and, for the two tree-group kinds (1 and 2), the choice of having it
// delivered as a charged short message to offline members with a bound number. The caller runs it
// modally, reads noticeText and smsFlag after OK, sends the notice itself and deletes the dialog.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Dialog/FSendDlg/ui_FSendNoticeDlg.h"

namespace KOVXU {

class FSendNoticeDlg : public BDialog, public Ui::FSendNoticeDlg
{
    Q_OBJECT
public:
    static constexpr int kMaxNoticeBytes = 1000;

    explicit FSendNoticeDlg(QWidget* parent = nullptr);

    // Kinds 1 and 2 show the short-message choice; every other kind hides it.
    void setGroupType(short kind);
    // The notice, white space trimmed at both ends.
    QString noticeText() const;
    // "1" for kinds 1 and 2 with the choice ticked, else "0".
    QString smsFlag(short kind) const;

public slots:
    void onDlgBottomButtonGroupClicked(int id);
    void slot_TextNumChanged();
};

}  // namespace KOVXU
