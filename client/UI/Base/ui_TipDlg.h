// Form of the tip box: picture label, link label and the confirm / cancel strip.
#pragma once

#include "client/UI/Base/ui_BoxForm.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

class Ui_TipDlg : public Ui_BoxForm
{
public:
    QLabel* labelPic;
    QLabel* linklabel;

    void setupUi(QWidget* TipDlg)
    {
        if (TipDlg->objectName().isEmpty())
            TipDlg->setObjectName(QString::fromUtf8("TipDlg"));
        TipDlg->resize(318, 149);
        labelPic = new QLabel(TipDlg);
        labelPic->setObjectName(QString::fromUtf8("labelPic"));
        labelPic->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
        labelPic->setFixedSize(QSize(48, 48));
        linklabel = new QLabel(TipDlg);
        linklabel->setObjectName(QString::fromUtf8("linklabel"));
        setupBody(TipDlg, "verticalLayout", "verticalLayout_2", labelPic, linklabel);
        retranslateUi(TipDlg);
        QMetaObject::connectSlotsByName(TipDlg);
    }

    void retranslateUi(QWidget* TipDlg)
    {
        TipDlg->setWindowTitle(QCoreApplication::translate("TipDlg", "TipDlg"));
        labelPic->setText(QString());
        linklabel->setText(QString());
        pushButtonOk->setText(QCoreApplication::translate("TipDlg", "确认"));
        pushButtonCancel->setText(QCoreApplication::translate("TipDlg", "拒绝"));
    }
};

namespace Ui {
class TipDlg : public Ui_TipDlg
{
};
}  // namespace Ui
