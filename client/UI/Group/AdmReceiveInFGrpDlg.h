// The answer of a group's owner or administrator to a request to join: who asks (picture, name,
// id, both as links: the person's profile and the group's details), the verification message, and
// "同意", "拒绝", "忽略". Every outside text is shown escaped and the ids in the links are
// percent-encoded. An answer the group logic refuses (offline first) is said and the window stays
// open for another try; an answer that went out closes it. It deletes itself when closed.
#pragma once

#include "client/UI/Base/BDialog.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace KOVXU {

class AdmReceiveInFGrpDlg : public BDialog
{
    Q_OBJECT
public:
    explicit AdmReceiveInFGrpDlg(QWidget* parent = nullptr);
    ~AdmReceiveInFGrpDlg() override;

    // 0 picture path, 1 name, 2 user id, 3 verification message, 4 group id, 5 group name.
    void setApplyInfo(const QStringList& info);
    void setHeadPic(const QString& path);
    QString rejectReason() const;

    QString groupId() const { return m_groupId; }
    QString applicantId() const { return m_userId; }
    QLabel* infoLabel() const { return m_info; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* nameLabel() const { return m_name; }
    QWidget* strangerWindow(const QString& userId) const { return m_strangers.value(userId); }

signals:
    void sig_openFriendProInfo(QString systemId, QString userId);
    void sig_lookupGrpDetails(QString groupId);

public slots:
    void onClickedDlgBottomButtonGroup(int id);
    void onClickedGroupBox(bool checked);
    void onClickedInfoLabel(const QString& link);
    void onRemoveStrangerDetailsDlgMap(QObject* object);

private:
    QString m_groupId;
    QString m_userId;
    QLabel* m_head;
    QLabel* m_name;
    QLabel* m_id;
    QLabel* m_info;
    QLabel* m_message;
    QGroupBox* m_rejectBox;
    QLineEdit* m_reason;
    QMap<QString, QPointer<QWidget>> m_strangers;
};

}  // namespace KOVXU
