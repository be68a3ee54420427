// The own-profile dialog, one for the program: the display name and signature of the user (first
// page) and the personal details (second page), filled from the current user, sent to the
// address book on save, with the server's answer shown. It deletes itself when closed; the next
// GetInstance makes a new one.
#pragma once

#include "client/UI/Base/BDialog.h"

#include <QtCore/QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace KOVXU {

class UserHeadPicDlg;

class MyProfileDlg : public BDialog
{
    Q_OBJECT

public:
    static MyProfileDlg* GetInstance();
    // Connections that every dialog needs toward the main window, wherever it is opened from:
    // `connect` is run on the dialog open now, if any, and on each dialog made later.
    static void ConnectEveryInstance(const std::function<void(MyProfileDlg*)>& connect);
    ~MyProfileDlg() override;

    void initMyInfo();
    void showBaseInfoPage();
    // The head picture, 100 by 100.
    void setHeadPicture(const QString& path);

signals:
    void signalSucceedChangeSignature(const QString& nickname, const QString& signature);
    void signalToSysSettings();

public slots:
    void SlotGetMyDetailInfoResult(bool ok, QString text);

private slots:
    void onSave();
    void onUpdateResult(bool ok, const QString& text);
    // Opens the avatar chooser with the own head picture.
    void onChangeHead();
    // The chooser's choice becomes the own avatar (a portrait at once, a picture after its upload).
    void onHeadChosen(const QString& path, const QString& portraitId);

private:
    explicit MyProfileDlg(QWidget* parent = nullptr);
    friend class MyProfileDlgTestAccess;

    QTabWidget* m_pPages = nullptr;
    QLabel* m_pHead = nullptr;
    QLabel* m_pAccount = nullptr;
    QLineEdit* m_pNickName = nullptr;
    QLineEdit* m_pSignature = nullptr;
    QLineEdit* m_pFirstName = nullptr;
    QLineEdit* m_pCity = nullptr;
    QLineEdit* m_pHobby = nullptr;
    QLabel* m_pStatus = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pChangeHead = nullptr;
    QPointer<UserHeadPicDlg> m_pHeadChooser;
    bool m_bSaving = false;
    QString m_strChosenHead;  // the picture whose profile update is on its way
    QString m_strSentNick;
    QString m_strSentSignature;
};

}  // namespace KOVXU
