// Form of the what's-new slides: four picture pages over a strip with previous, four page dots and
// next.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QWidget>

class Ui_NewCharacteristicsDlg
{
public:
    QVBoxLayout* verticalLayout;
    QStackedWidget* stackedWidget;
    QWidget* Page1;
    QLabel* label;
    QWidget* page2;
    QLabel* label_2;
    QWidget* page3;
    QLabel* label_3;
    QWidget* page4;
    QLabel* label_4;
    QWidget* dialogBottomWidget;
    QHBoxLayout* bottomLayout;
    QPushButton* pushButtonPre;
    QPushButton* pushButton;
    QPushButton* pushButton_2;
    QPushButton* pushButton_3;
    QPushButton* pushButton_4;
    QPushButton* pushButtonNext;

    void setupUi(QWidget* NewCharacteristicsDlg)
    {
        if (NewCharacteristicsDlg->objectName().isEmpty())
            NewCharacteristicsDlg->setObjectName(QString::fromUtf8("NewCharacteristicsDlg"));
        NewCharacteristicsDlg->resize(460, 334);
        verticalLayout = new QVBoxLayout(NewCharacteristicsDlg);
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        stackedWidget = new QStackedWidget(NewCharacteristicsDlg);
        stackedWidget->setObjectName(QString::fromUtf8("stackedWidget"));
        addPage(Page1, label, "Page1", "label");
        addPage(page2, label_2, "page2", "label_2");
        addPage(page3, label_3, "page3", "label_3");
        addPage(page4, label_4, "page4", "label_4");
        verticalLayout->addWidget(stackedWidget);

        dialogBottomWidget = new QWidget(NewCharacteristicsDlg);
        dialogBottomWidget->setObjectName(QString::fromUtf8("dialogBottomWidget"));
        dialogBottomWidget->setFixedHeight(34);
        bottomLayout = new QHBoxLayout(dialogBottomWidget);
        bottomLayout->setSpacing(14);
        bottomLayout->setContentsMargins(120, 4, 120, 4);
        pushButtonPre = button(dialogBottomWidget, "pushButtonPre", QSize(40, 23), false);
        pushButton = button(dialogBottomWidget, "pushButton", QSize(11, 11), true);
        pushButton_2 = button(dialogBottomWidget, "pushButton_2", QSize(11, 11), true);
        pushButton_3 = button(dialogBottomWidget, "pushButton_3", QSize(11, 11), true);
        pushButton_4 = button(dialogBottomWidget, "pushButton_4", QSize(11, 11), true);
        pushButtonNext = button(dialogBottomWidget, "pushButtonNext", QSize(40, 23), false);
        verticalLayout->addWidget(dialogBottomWidget);

        retranslateUi(NewCharacteristicsDlg);
        stackedWidget->setCurrentIndex(0);
        QMetaObject::connectSlotsByName(NewCharacteristicsDlg);
    }

    void retranslateUi(QWidget* NewCharacteristicsDlg)
    {
        NewCharacteristicsDlg->setWindowTitle(
            QCoreApplication::translate("NewCharacteristicsDlg", "NewCharacteristicsDlg"));
    }

private:
    void addPage(QWidget*& page, QLabel*& picture, const char* pageName, const char* labelName)
    {
        page = new QWidget();
        page->setObjectName(QString::fromUtf8(pageName));
        page->setStyleSheet(QString::fromUtf8("#%1\n{\nbackground:rgb(96, 89, 96);\n}").arg(pageName));
        auto* layout = new QVBoxLayout(page);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        picture = new QLabel(page);
        picture->setObjectName(QString::fromUtf8(labelName));
        picture->setFixedSize(QSize(460, 300));
        picture->setStyleSheet(QString::fromUtf8("#%1 \n{\nbackground:rgb(96, 89, 96);\n}").arg(labelName));
        layout->addWidget(picture);
        stackedWidget->addWidget(page);
    }

    QPushButton* button(QWidget* parent, const char* name, QSize size, bool dot)
    {
        auto* b = new QPushButton(parent);
        b->setObjectName(QString::fromUtf8(name));
        b->setFixedSize(size);
        b->setCheckable(dot);
        b->setEnabled(!dot);
        bottomLayout->addWidget(b);
        return b;
    }
};

namespace Ui {
class NewCharacteristicsDlg : public Ui_NewCharacteristicsDlg
{
};
}  // namespace Ui
