// Form of the application centre: a resizable scroll area over the white tile container.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

namespace Ui {

class AddAppDlg
{
public:
    QVBoxLayout* verticalLayout;
    QScrollArea* scrollArea;
    QWidget* scrollAreaWidgetContentsAllApp;

    void setupUi(QWidget* AddAppDlg)
    {
        if (AddAppDlg->objectName().isEmpty())
            AddAppDlg->setObjectName(QString::fromUtf8("AddAppDlg"));
        AddAppDlg->resize(400, 300);
        verticalLayout = new QVBoxLayout(AddAppDlg);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(11, 11, 11, 11);
        scrollArea = new QScrollArea(AddAppDlg);
        scrollArea->setObjectName(QString::fromUtf8("scrollArea"));
        scrollArea->setWidgetResizable(true);
        scrollAreaWidgetContentsAllApp = new QWidget();
        scrollAreaWidgetContentsAllApp->setObjectName(QString::fromUtf8("scrollAreaWidgetContentsAllApp"));
        scrollAreaWidgetContentsAllApp->setGeometry(QRect(0, 0, 380, 280));
        scrollAreaWidgetContentsAllApp->setStyleSheet(
            QString::fromUtf8("background-color: rgb(255, 255, 255);"));
        scrollArea->setWidget(scrollAreaWidgetContentsAllApp);
        verticalLayout->addWidget(scrollArea);
        AddAppDlg->setWindowTitle(QCoreApplication::translate("AddAppDlg", "AddAppDlg"));
    }
};

}  // namespace Ui
