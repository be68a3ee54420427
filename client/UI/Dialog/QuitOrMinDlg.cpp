#include "client/UI/Dialog/QuitOrMinDlg.h"

#include <QtGui/QPixmap>

#include <algorithm>

namespace KOVXU {

QuitOrMinDlg::QuitOrMinDlg(QWidget* parent) : BDialog(parent, true)
{
    setupUi(mWorkWidget);
    // The icon place beside the question shows the message boxes' question picture.
    label->setPixmap(QPixmap(QStringLiteral(":/Other/Skins_1/Icon/icon_Warning.png")));
    label->setAlignment(Qt::AlignCenter);
    setTitle(QStringLiteral("关闭提示"));
    resize(330, 180);
    connect(bottomButtonGroup, &Q3ButtonGroup::clicked, this, &QuitOrMinDlg::on_bottomButtonGroup_clicked);
}

QList<bool> QuitOrMinDlg::getCheckedStates() const
{
    return {radioButtonMin->isChecked(), checkBox->isChecked()};
}

void QuitOrMinDlg::offerTaskBarInsteadOfTray()
{
    radioButtonMin->setText(QStringLiteral("最小化到任务栏，不退出程序"));
    if (isVisible())
        fitTexts();
}

void QuitOrMinDlg::showEvent(QShowEvent* event)
{
    BDialog::showEvent(event);
    fitTexts();
}

void QuitOrMinDlg::fitTexts()
{
    // At the form's 330 pixels the minimise choice was cut off at the right: each choice is made
    // as wide as its text in its font (with 24 pixels for the indicator and its gap; the style
    // sheets' size hints fall short of that), and the dialog grows until 20 pixels are left beside
    // the widest one.
    const int kIndicator = 24, kMarginRight = 20;
    int lacking = 0;
    for (QAbstractButton* choice :
         {static_cast<QAbstractButton*>(radioButtonMin), static_cast<QAbstractButton*>(radioButtonQuit)}) {
        const int needed = choice->fontMetrics().horizontalAdvance(choice->text()) + kIndicator;
        choice->setMinimumWidth(needed);
        const int right = choice->mapTo(this, QPoint(0, 0)).x() + needed + kMarginRight;
        lacking = std::max(lacking, right - width());
    }
    if (lacking > 0)
        resize(width() + lacking, height());
}

void QuitOrMinDlg::on_bottomButtonGroup_clicked(int id)
{
    if (id == 0)
        accept();
    else
        reject();
}

}  // namespace KOVXU
