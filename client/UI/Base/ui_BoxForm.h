// The body shared by the message box and the tip box: a 48 x 48 picture on the left, the
// word-wrapped text on the right and the bottom strip with the confirm and cancel buttons, which
// the strip's button group numbers 0 and 1.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QWidget>

class Ui_BoxForm
{
public:
    QVBoxLayout* outerLayout;
    QWidget* widget;
    QHBoxLayout* horizontalLayout_3;
    QVBoxLayout* pictureColumn;
    QSpacerItem* pictureSpacer;
    QVBoxLayout* verticalLayout_4;
    QSpacerItem* textSpacer;
    QWidget* dialogBottomWidget;
    QHBoxLayout* horizontalLayout_2;
    QSpacerItem* bottomSpacer;
    Q3ButtonGroup* dlgBottomButtonGroup;
    QVBoxLayout* groupLayout;
    QHBoxLayout* horizontalLayout;
    QPushButton* pushButtonOk;
    QPushButton* pushButtonCancel;

protected:
    // Lays the body out on form; the picture widget and the text label are made by the caller's
    // form (their kinds differ) and placed here. Object names follow the caller's form.
    void setupBody(QWidget* form, const char* outerName, const char* pictureColumnName, QWidget* picture,
                   QLabel* text)
    {
        outerLayout = new QVBoxLayout(form);
        outerLayout->setSpacing(0);
        outerLayout->setObjectName(QString::fromUtf8(outerName));
        outerLayout->setContentsMargins(0, 0, 0, 0);

        widget = new QWidget(form);
        widget->setObjectName(QString::fromUtf8("widget"));
        horizontalLayout_3 = new QHBoxLayout(widget);
        horizontalLayout_3->setSpacing(25);
        horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
        horizontalLayout_3->setContentsMargins(30, 0, 25, 0);
        pictureColumn = new QVBoxLayout();
        pictureColumn->setSpacing(6);
        pictureColumn->setObjectName(QString::fromUtf8(pictureColumnName));
        pictureColumn->setContentsMargins(0, 25, 0, 0);
        picture->setParent(widget);
        pictureColumn->addWidget(picture);
        pictureSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        pictureColumn->addItem(pictureSpacer);
        horizontalLayout_3->addLayout(pictureColumn);
        verticalLayout_4 = new QVBoxLayout();
        verticalLayout_4->setSpacing(6);
        verticalLayout_4->setObjectName(QString::fromUtf8("verticalLayout_4"));
        verticalLayout_4->setContentsMargins(0, 30, 0, 0);
        text->setParent(widget);
        text->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum));
        text->setMaximumWidth(250);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setWordWrap(true);
        verticalLayout_4->addWidget(text);
        textSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout_4->addItem(textSpacer);
        horizontalLayout_3->addLayout(verticalLayout_4);
        outerLayout->addWidget(widget);

        dialogBottomWidget = new QWidget(form);
        dialogBottomWidget->setObjectName(QString::fromUtf8("dialogBottomWidget"));
        horizontalLayout_2 = new QHBoxLayout(dialogBottomWidget);
        horizontalLayout_2->setSpacing(10);
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        horizontalLayout_2->setContentsMargins(0, 6, 20, 7);
        bottomSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_2->addItem(bottomSpacer);
        dlgBottomButtonGroup = new Q3ButtonGroup(dialogBottomWidget);
        dlgBottomButtonGroup->setObjectName(QString::fromUtf8("dlgBottomButtonGroup"));
        dlgBottomButtonGroup->setFlat(true);
        groupLayout = new QVBoxLayout(dlgBottomButtonGroup);
        groupLayout->setSpacing(5);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        pushButtonOk = new QPushButton(dlgBottomButtonGroup);
        pushButtonOk->setObjectName(QString::fromUtf8("pushButtonOk"));
        pushButtonOk->setFixedSize(QSize(60, 23));
        pushButtonOk->setFocusPolicy(Qt::ClickFocus);
        horizontalLayout->addWidget(pushButtonOk);
        pushButtonCancel = new QPushButton(dlgBottomButtonGroup);
        pushButtonCancel->setObjectName(QString::fromUtf8("pushButtonCancel"));
        pushButtonCancel->setFixedSize(QSize(60, 23));
        pushButtonCancel->setFocusPolicy(Qt::ClickFocus);
        horizontalLayout->addWidget(pushButtonCancel);
        groupLayout->addLayout(horizontalLayout);
        groupLayout->setAlignment(horizontalLayout, Qt::AlignTop);
        horizontalLayout_2->addWidget(dlgBottomButtonGroup);
        outerLayout->addWidget(dialogBottomWidget);
    }
};
