// The request to join a group the user is not in, with a verification message of at most 50
// bytes (cut on a character boundary): a fixed group's application through the group service, or
// an enterprise tree group's join request through the portal. It closes after the request went
// out or when the user is a member already; any other refusal leaves it open with its text. It
// deletes itself when closed.
#pragma once

#include "client/UI/Base/BDialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace KOVXU {

class ASkEnterFGeoupDlg : public BDialog
{
    Q_OBJECT
public:
    static constexpr int kVerifyBytes = 50;

    explicit ASkEnterFGeoupDlg(QWidget* parent = nullptr);

    void setGroupText(const QString& prompt, const QString& creator);
    void setGroupID(const QString& groupId) { m_groupId = groupId; }
    void setGroupKind(int kind) { m_kind = kind; }
    QString verifyText() const;
    QString groupID() const { return m_groupId; }

    QPlainTextEdit* textEdit() const { return m_text; }
    QPushButton* sendButton() const { return m_send; }

public slots:
    void onDialogBottomButtonGroupClicked(int id);
    void onApplyGrpPlainTextEditChange();

private:
    QLabel* m_info;
    QLabel* m_creator;
    QPlainTextEdit* m_text;
    QPushButton* m_send;
    QString m_groupId;
    int m_kind = 0;
};

}  // namespace KOVXU
