// Form of the feed list page: a 23-pixel bar with the refresh button centred between two
// spacers; the page puts the list of items below it.
#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QSize>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

class Ui_XBroadcastWidget
{
public:
    QVBoxLayout* verticalLayout;
    QFrame* frame;
    QHBoxLayout* horizontalLayout;
    QSpacerItem* horizontalSpacer;
    QToolButton* toolButtonRubsh;
    QSpacerItem* horizontalSpacer_2;

    void setupUi(QWidget* XBroadcastWidget)
    {
        if (XBroadcastWidget->objectName().isEmpty())
            XBroadcastWidget->setObjectName(QString::fromUtf8("XBroadcastWidget"));
        XBroadcastWidget->resize(400, 300);
        verticalLayout = new QVBoxLayout(XBroadcastWidget);
        verticalLayout->setSpacing(0);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        frame = new QFrame(XBroadcastWidget);
        frame->setObjectName(QString::fromUtf8("frame"));
        frame->setMinimumSize(QSize(0, 23));
        frame->setMaximumSize(QSize(16777215, 23));
        frame->setStyleSheet(QString());
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        horizontalLayout = new QHBoxLayout(frame);
        horizontalLayout->setSpacing(6);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        const int side = frame->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
        horizontalLayout->setContentsMargins(side, 0, side, 0);
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);
        toolButtonRubsh = new QToolButton(frame);
        toolButtonRubsh->setObjectName(QString::fromUtf8("toolButtonRubsh"));
        toolButtonRubsh->setMinimumSize(QSize(94, 20));
        toolButtonRubsh->setMaximumSize(QSize(94, 20));
        toolButtonRubsh->setCursor(QCursor(Qt::PointingHandCursor));
        toolButtonRubsh->setIconSize(QSize(94, 20));
        horizontalLayout->addWidget(toolButtonRubsh);
        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer_2);
        verticalLayout->addWidget(frame);

        retranslateUi(XBroadcastWidget);
        QMetaObject::connectSlotsByName(XBroadcastWidget);
    }

    void retranslateUi(QWidget* XBroadcastWidget)
    {
        XBroadcastWidget->setWindowTitle(QApplication::translate("XBroadcastWidget", "XBroadcastWidget", nullptr));
        toolButtonRubsh->setToolTip(QString::fromUtf8("刷新"));
        toolButtonRubsh->setText(QString());
    }
};

namespace Ui {
class XBroadcastWidget : public Ui_XBroadcastWidget
{
};
}  // namespace Ui
