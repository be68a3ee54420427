// Form of the frameless dialog base: an outer frame, a 31-pixel title bar (icon, bold title, the
// minimise / maximise / close row) and the work widget that derived dialogs put their forms on.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QVariant>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

class Ui_BDialog
{
public:
    QHBoxLayout* horizontalLayout_3;
    QWidget* outWidget;
    QHBoxLayout* horizontalLayout_9;
    QWidget* ImageWidget;
    QHBoxLayout* horizontalLayout_7;
    QWidget* inImageWidget;
    QVBoxLayout* verticalLayout;
    QWidget* dialogTitleBarWidget;
    QHBoxLayout* horizontalLayout;
    QHBoxLayout* horizontalLayout_4;
    QPushButton* titleIcon;
    QLabel* labelTitle;
    QHBoxLayout* xhorizontalLayout;
    QSpacerItem* horizontalSpacer;
    Q3ButtonGroup* titleButtonGroup;
    QVBoxLayout* groupLayout;
    QHBoxLayout* horizontalLayout_8;
    QPushButton* pushButtonMIN;
    QPushButton* pushButtonMax;
    QPushButton* pushButtonClose;
    QWidget* workWidget;

    void setupUi(QDialog* BDialog)
    {
        if (BDialog->objectName().isEmpty())
            BDialog->setObjectName(QString::fromUtf8("BDialog"));
        BDialog->resize(304, 390);

        horizontalLayout_3 = new QHBoxLayout(BDialog);
        horizontalLayout_3->setSpacing(0);
        horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
        horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
        outWidget = new QWidget(BDialog);
        outWidget->setObjectName(QString::fromUtf8("outWidget"));
        horizontalLayout_9 = new QHBoxLayout(outWidget);
        horizontalLayout_9->setSpacing(0);
        horizontalLayout_9->setObjectName(QString::fromUtf8("horizontalLayout_9"));
        horizontalLayout_9->setContentsMargins(0, 0, 0, 0);
        ImageWidget = new QWidget(outWidget);
        ImageWidget->setObjectName(QString::fromUtf8("ImageWidget"));
        horizontalLayout_7 = new QHBoxLayout(ImageWidget);
        horizontalLayout_7->setSpacing(0);
        horizontalLayout_7->setObjectName(QString::fromUtf8("horizontalLayout_7"));
        horizontalLayout_7->setContentsMargins(1, 1, 1, 1);
        inImageWidget = new QWidget(ImageWidget);
        inImageWidget->setObjectName(QString::fromUtf8("inImageWidget"));
        inImageWidget->setStyleSheet(QString());
        verticalLayout = new QVBoxLayout(inImageWidget);
        verticalLayout->setSpacing(0);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        dialogTitleBarWidget = new QWidget(inImageWidget);
        dialogTitleBarWidget->setObjectName(QString::fromUtf8("dialogTitleBarWidget"));
        dialogTitleBarWidget->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
        dialogTitleBarWidget->setMinimumSize(QSize(0, 31));
        dialogTitleBarWidget->setMaximumSize(QSize(16777215, 31));
        dialogTitleBarWidget->setFocusPolicy(Qt::ClickFocus);
        horizontalLayout = new QHBoxLayout(dialogTitleBarWidget);
        horizontalLayout->setSpacing(6);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        {
            // A margin of -1 is the style's default.
            const int side = dialogTitleBarWidget->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
            horizontalLayout->setContentsMargins(side, 0, 0, 5);
        }
        horizontalLayout_4 = new QHBoxLayout();
        horizontalLayout_4->setSpacing(3);
        horizontalLayout_4->setObjectName(QString::fromUtf8("horizontalLayout_4"));
        {
            QStyle* style = dialogTitleBarWidget->style();
            horizontalLayout_4->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
                                                   style->pixelMetric(QStyle::PM_LayoutRightMargin),
                                                   style->pixelMetric(QStyle::PM_LayoutBottomMargin));
        }
        titleIcon = new QPushButton(dialogTitleBarWidget);
        titleIcon->setObjectName(QString::fromUtf8("titleIcon"));
        titleIcon->setFixedSize(QSize(24, 24));
        titleIcon->setIconSize(QSize(24, 24));
        titleIcon->setFlat(true);
        titleIcon->setFocusPolicy(Qt::NoFocus);
        titleIcon->setContextMenuPolicy(Qt::NoContextMenu);
        horizontalLayout_4->addWidget(titleIcon);
        labelTitle = new QLabel(dialogTitleBarWidget);
        labelTitle->setObjectName(QString::fromUtf8("labelTitle"));
        QFont font;
        font.setBold(true);
        font.setWeight(75);
        labelTitle->setFont(font);
        labelTitle->setStyleSheet(QString());
        labelTitle->setTextFormat(Qt::PlainText);
        horizontalLayout_4->addWidget(labelTitle);
        horizontalLayout->addLayout(horizontalLayout_4);

        xhorizontalLayout = new QHBoxLayout();
        xhorizontalLayout->setObjectName(QString::fromUtf8("xhorizontalLayout"));
        {
            QStyle* style = dialogTitleBarWidget->style();
            xhorizontalLayout->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
                                                  style->pixelMetric(QStyle::PM_LayoutRightMargin),
                                                  style->pixelMetric(QStyle::PM_LayoutBottomMargin));
        }
        horizontalSpacer = new QSpacerItem(352, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        xhorizontalLayout->addItem(horizontalSpacer);
        titleButtonGroup = new Q3ButtonGroup(dialogTitleBarWidget);
        titleButtonGroup->setObjectName(QString::fromUtf8("titleButtonGroup"));
        titleButtonGroup->setMaximumSize(QSize(16777215, 20));
        titleButtonGroup->setFlat(true);
        groupLayout = new QVBoxLayout(titleButtonGroup);
        groupLayout->setSpacing(0);
        groupLayout->setContentsMargins(20, 0, 0, 0);
        groupLayout->setAlignment(Qt::AlignTop);
        horizontalLayout_8 = new QHBoxLayout();
        horizontalLayout_8->setObjectName(QString::fromUtf8("horizontalLayout_8"));
        pushButtonMIN = new QPushButton(titleButtonGroup);
        pushButtonMIN->setObjectName(QString::fromUtf8("pushButtonMIN"));
        pushButtonMIN->setFixedSize(QSize(20, 20));
        pushButtonMIN->setIcon(QIcon(QString::fromUtf8(":/titleBar/Skins_1/Icon/titleBarMin.png")));
        pushButtonMIN->setIconSize(QSize(20, 20));
        pushButtonMIN->setFlat(true);
        pushButtonMIN->setCursor(QCursor(Qt::PointingHandCursor));
        pushButtonMIN->setFocusPolicy(Qt::NoFocus);
        horizontalLayout_8->addWidget(pushButtonMIN);
        pushButtonMax = new QPushButton(titleButtonGroup);
        pushButtonMax->setObjectName(QString::fromUtf8("pushButtonMax"));
        pushButtonMax->setFixedSize(QSize(20, 20));
        pushButtonMax->setIcon(QIcon(QString::fromUtf8(":/titleBar/Skins_1/Icon/titleBarMax.png")));
        pushButtonMax->setFlat(true);
        horizontalLayout_8->addWidget(pushButtonMax);
        pushButtonClose = new QPushButton(titleButtonGroup);
        pushButtonClose->setObjectName(QString::fromUtf8("pushButtonClose"));
        pushButtonClose->setFixedSize(QSize(20, 20));
        pushButtonClose->setIcon(QIcon(QString::fromUtf8(":/titleBar/Skins_1/Icon/titleBarClose.png")));
        pushButtonClose->setIconSize(QSize(20, 20));
        pushButtonClose->setFlat(true);
        pushButtonClose->setAutoDefault(true);
        pushButtonClose->setCursor(QCursor(Qt::PointingHandCursor));
        pushButtonClose->setFocusPolicy(Qt::NoFocus);
        horizontalLayout_8->addWidget(pushButtonClose);
        groupLayout->addLayout(horizontalLayout_8);
        xhorizontalLayout->addWidget(titleButtonGroup);
        horizontalLayout->addLayout(xhorizontalLayout);
        verticalLayout->addWidget(dialogTitleBarWidget);

        workWidget = new QWidget(inImageWidget);
        workWidget->setObjectName(QString::fromUtf8("workWidget"));
        workWidget->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding));
        workWidget->setMouseTracking(true);
        workWidget->setFocusPolicy(Qt::ClickFocus);
        verticalLayout->addWidget(workWidget);

        horizontalLayout_7->addWidget(inImageWidget);
        horizontalLayout_9->addWidget(ImageWidget);
        horizontalLayout_3->addWidget(outWidget);

        retranslateUi(BDialog);
        QMetaObject::connectSlotsByName(BDialog);
    }

    void retranslateUi(QDialog* BDialog)
    {
        BDialog->setWindowTitle(QCoreApplication::translate("BDialog", "BDialog"));
        titleIcon->setText(QString());
        labelTitle->setText(QCoreApplication::translate("BDialog", "录制视频"));
        pushButtonMIN->setToolTip(QCoreApplication::translate("BDialog", "最小化"));
        pushButtonMIN->setText(QString());
        pushButtonMax->setText(QString());
        pushButtonClose->setToolTip(QCoreApplication::translate("BDialog", "关闭"));
        pushButtonClose->setText(QString());
    }
};

namespace Ui {
class BDialog : public Ui_BDialog
{
};
}  // namespace Ui
