#include "client/UI/Dialog/QuitOrMinDlg.h"

namespace KOVXU {

QuitOrMinDlg::QuitOrMinDlg(QWidget* parent) : BDialog(parent, true)
{
    setupUi(mWorkWidget);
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
}

void QuitOrMinDlg::on_bottomButtonGroup_clicked(int id)
{
    if (id == 0)
        accept();
    else
        reject();
}

}  // namespace KOVXU
