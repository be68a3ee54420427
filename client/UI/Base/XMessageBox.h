// The client's standard box for a notice, a success, a refusal or an error, and for yes/no
// questions. Only the static functions construct it: each builds one box on its own stack, runs it
// window-modally with exec() and destroys it before returning. The result is 1 when the left
// button was pressed, 0 for the right button, the title bar's close button or Escape.
//
// Icon types: 0 success, 1 warning, 2 failure, 3 none; any other value leaves the icon as it is.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Base/ui_XMessageBox.h"

namespace KOVXU {

class XMessageBox : public BDialog, public Ui::XMessageBox
{
    Q_OBJECT
public:
    explicit XMessageBox(QWidget* parent = nullptr);

    // One "确定" button; the result is dropped.
    static void showMessage(QWidget* parent, const QString& title, const QString& text, int iconType);
    // The same box shown without waiting for it: it deletes itself when closed.
    static XMessageBox* noteMessage(QWidget* parent, const QString& title, const QString& text, int iconType);
    // Two buttons, "确定" / "取消" or with agreeWording "同意" / "拒绝".
    static int showQuestion(QWidget* parent, const QString& title, const QString& text, bool agreeWording,
                            int iconType);
    // showQuestion with the warning icon.
    static int showWarningQuestion(QWidget* parent, const QString& title, const QString& text,
                                   bool agreeWording);

    // The text is shown with Qt's automatic format: rich text is rendered.
    void setText(const QString& text);
    void setIconType(int iconType);
    void setAgreeButtons(bool agreeWording);
    void setSingleButton();

private slots:
    void onDlgBottomButtonGroupClicked(int id);
};

}  // namespace KOVXU
