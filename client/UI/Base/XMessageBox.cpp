#include "client/UI/Base/XMessageBox.h"

#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>

namespace KOVXU {

XMessageBox::XMessageBox(QWidget* parent) : BDialog(parent, true)
{
    setupUi(mWorkWidget);
    setMinButtonHidden(true);
    setWindowModality(Qt::WindowModal);
    resize(330, 185);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    connect(dlgBottomButtonGroup, &Q3ButtonGroup::clicked, this, &XMessageBox::onDlgBottomButtonGroupClicked);
    pushButtonOk->setFocus();
}

void XMessageBox::showMessage(QWidget* parent, const QString& title, const QString& text, int iconType)
{
    XMessageBox box(parent);
    box.setTitle(title);
    box.setText(text);
    box.setSingleButton();
    box.setIconType(iconType);
    box.exec();
}

XMessageBox* XMessageBox::noteMessage(QWidget* parent, const QString& title, const QString& text,
                                      int iconType)
{
    auto* box = new XMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTitle(title);
    box->setText(text);
    box->setSingleButton();
    box->setIconType(iconType);
    box->show();
    return box;
}

int XMessageBox::showQuestion(QWidget* parent, const QString& title, const QString& text, bool agreeWording,
                              int iconType)
{
    XMessageBox box(parent);
    box.setTitle(title);
    box.setText(text);
    box.setAgreeButtons(agreeWording);
    box.setIconType(iconType);
    return box.exec();
}

int XMessageBox::showWarningQuestion(QWidget* parent, const QString& title, const QString& text,
                                     bool agreeWording)
{
    return showQuestion(parent, title, text, agreeWording, 1);
}

void XMessageBox::setText(const QString& text)
{
    label->setText(text);
    // A screen reader announces a box with its description: the text, not only the focused button.
    setAccessibleDescription(Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText()
                                                       : text);
}

void XMessageBox::setIconType(int iconType)
{
    switch (iconType) {
        case 0:
            pushButton->setIcon(QIcon(QStringLiteral(":/Other/Skins_1/Icon/icon_Success.png")));
            break;
        case 1:
            pushButton->setIcon(QIcon(QStringLiteral(":/Other/Skins_1/Icon/icon_Warning.png")));
            break;
        case 2:
            pushButton->setIcon(QIcon(QStringLiteral(":/Other/Skins_1/Icon/icon_Failure.png")));
            break;
        case 3:
            pushButton->setIcon(QIcon());
            break;
        default:
            break;
    }
}

void XMessageBox::setAgreeButtons(bool agreeWording)
{
    pushButtonOk->setText(agreeWording ? tr("同意") : tr("确定"));
    pushButtonCancel->setText(agreeWording ? tr("拒绝") : tr("取消"));
}

void XMessageBox::setSingleButton()
{
    pushButtonCancel->hide();
    pushButtonOk->setText(tr("确定"));
}

void XMessageBox::onDlgBottomButtonGroupClicked(int id)
{
    if (id == 0)
        accept();
    else
        reject();
}

}  // namespace KOVXU
