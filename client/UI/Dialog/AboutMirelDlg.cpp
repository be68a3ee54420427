#include "client/UI/Dialog/AboutMirelDlg.h"

#include "client/UI/Dialog/ui_AboutMirelDlg.h"
#include "client/core/KovTextFunctions.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>

namespace KOVXU {

AboutMirelDlg::AboutMirelDlg(QWidget* parent) : BDialog(parent, true), ui_(new Ui::AboutMirelDlg)
{
    ui_->setupUi(mWorkWidget);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(460, 300);
    setTitle(QStringLiteral("关于Mirel"));

    const QPixmap logo(QStringLiteral("../Resources/Skins_1/Background/MirelMark_3.png"));
    if (!logo.isNull())
        ui_->labelLogo->setPixmap(logo.scaled(189, 41, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    ui_->labelVersion->setText(GetAppVersion());

    QFile licence(QStringLiteral("../Resources/Other/licence.txt"));
    if (licence.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&licence);
        ui_->textEdit->setPlainText(in.readAll());
    }
    connect(ui_->pushButtonOk, &QPushButton::clicked, this, &AboutMirelDlg::on_pushButtonOk_clicked);
}

AboutMirelDlg::~AboutMirelDlg()
{
    delete ui_;
}

void AboutMirelDlg::on_pushButtonOk_clicked()
{
    close();
}

}  // namespace KOVXU
