// The common frame of the chat windows (one to one, fixed and temporary groups): a frameless
// dialog with a 61-pixel title bar showing the peer's head picture, name link, signature and the
// function buttons of the kind of chat, and the work area below, on which the chat window sets up
// its own form (mWorkWidget). Clicks on the head, the name and the buttons become signals that
// carry the peer's id; the top 60 pixels drag the window, a double click there lets it cover the
// work area. The window deletes itself when closed.
#pragma once

#include "client/UI/Widget/ui_BChatDialog.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

namespace KOVXU {

class BChatDialog : public QDialog
{
    Q_OBJECT
public:
    // Chat types of setChatIdAndType.
    enum ChatType { kNotSet = -1, kTempGroup = 0, kFixedGroup = 1, kFriend = 2, kStranger = 3 };

    explicit BChatDialog(QWidget* parent = nullptr);
    ~BChatDialog() override;

    // Stores the peer's id and the chat type and sets the function buttons for the type.
    void setChatIdAndType(const QString& id, int type);
    // Shows the chat-bar button as "添加成员"; hideOthers also hides file, settings and report.
    void showAddMemberButton(bool hideOthers);
    // The head picture at 40 x 40: greyed when grey is 1, else with the mobile badge when mobile is 1.
    void setHeadIcon(const QString& path, int grey, int mobile);
    // The window title and the name: a link for groups, friends and strangers, plain for a chat bar.
    void setDisplayName(const QString& name);
    void setSignature(const QString& text);
    QString displayName() const { return mDisplayName; }
    QString chatId() const { return mChatId; }
    int chatType() const { return mChatType; }
    bool isCoveringWorkArea() const { return mMaximized; }
    // Enables or disables the chat-bar, file and report buttons, the signature and the head.
    void setFunctionButtonsEnabled(bool on);

    // The parent of the chat window's own form.
    QWidget* mWorkWidget = nullptr;

signals:
    void signalClickedDisplayNameLabel(QString id);
    void signalClickedIcon(QString id);
    // 0 chat bar / add member, 1 group settings, 2 report, 3 send file, 4 add as friend, 5 call.
    void signalClickButton(int code, QString id);
    void signalMousePressed(QString id);

public slots:
    void on_titleBarButtonGroup_clicked(int id);
    void onClickedDisplayNameLabel(const QString& link);
    void onClickedHeadIcon();
    void onClickTitleFunctionButton(int id);
    void onClickButtonAsFriend();
    void toggleMaximized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    bool mMaximized = false;
    Ui::BChatDialog ui;
    QRect mNormalGeometry;
    QPoint mDragOffset;
    QString mChatId;
    int mChatType = kNotSet;
    QString mDisplayName;

public:
    // The form, for the chat windows (they enable, disable and hide its buttons).
    Ui::BChatDialog& form() { return ui; }
};

}  // namespace KOVXU
