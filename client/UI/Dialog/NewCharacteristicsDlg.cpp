/*
 * Pages through picture slides, with the constructor and both button slots changing page through
 * showPage alone, so that the stack and the dots cannot disagree.
 */
#include "client/UI/Dialog/NewCharacteristicsDlg.h"

#include <QtGui/QPixmap>

namespace KOVXU {

NewCharacteristicsDlg::NewCharacteristicsDlg(QWidget* parent) : BDialog(parent, true)
{
    setupUi(mWorkWidget);
    setTitle(QStringLiteral("Mirel新特性"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    resize(462, 367);
    // A missing picture leaves its slide empty on the dark background.
    label->setPixmap(QPixmap(QStringLiteral("../Resources/Skins_1/Background/New_1.png")));
    // The path is resolved against the process's working directory, not the program's folder.
    label_2->setPixmap(QPixmap(QStringLiteral("../Resources/Skins_1/Background/New_2.png")));
    label_3->setPixmap(QPixmap(QStringLiteral("../Resources/Skins_1/Background/New_3.png")));
    label_4->setPixmap(QPixmap(QStringLiteral("../Resources/Skins_1/Background/New_4.png")));
    showPage(0);
    connect(pushButtonPre, &QPushButton::clicked, this, &NewCharacteristicsDlg::SlotPrePageButtonClicked);
    connect(pushButtonNext, &QPushButton::clicked, this, &NewCharacteristicsDlg::SlotNextPageButtonClicked);
}

void NewCharacteristicsDlg::showPage(int page)
{
    stackedWidget->setCurrentIndex(page);
    // The dots must be listed in the order of the stack's pages, because the index links the two.
    QPushButton* dots[] = {pushButton, pushButton_2, pushButton_3, pushButton_4};
    for (int i = 0; i < 4; ++i)
        dots[i]->setChecked(i == page);
}

void NewCharacteristicsDlg::SlotPrePageButtonClicked()
{
    const int page = stackedWidget->currentIndex();
    if (page > 0)
        showPage(page - 1);
}

void NewCharacteristicsDlg::SlotNextPageButtonClicked()
{
    const int page = stackedWidget->currentIndex();
    // The last index, 3, goes with the four dots in showPage; another slide means changing both,
    // and the pictures set in the constructor.
    if (page < 3)
        showPage(page + 1);
}

}  // namespace KOVXU
