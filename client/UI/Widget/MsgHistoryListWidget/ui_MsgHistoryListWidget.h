// Form of the history panel and of the notice panel: the message view above a bottom bar with the
// clear button, a stretch, the first and previous buttons, the page label "页数 n/m" and the next
// and last buttons. The two paging groups number their buttons in the order they are created.
#pragma once

#include "client/UI/Base/MsgListWidget/MsgListWidget.h"
#include "client/UI/Base/Q3ButtonGroup.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the widget tree that both panels share and keeps raw pointers to its parts. setupUi
// creates everything in one pass, from the message view down to the paging buttons, and sets the
// texts last. The pointers carry no initial value, so setupUi has to run before a panel touches
// them. None of them is owned here: the widgets and layouts hang in the Qt parent tree below the
// form and go with it, so deleting the Ui object frees no widget.
class Ui_MsgHistoryListWidget
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* widget;
    QVBoxLayout* verticalLayout_2;
    KOVXU::MsgListWidget* msgHistoryRecord;
    QWidget* bottomWidget;
    QHBoxLayout* horizontalLayout_5;
    QPushButton* pushButtonClear;
    QSpacerItem* horizontalSpacer;
    QHBoxLayout* hLayout_0;
    // Reports id 0 for pushButton_2 (first page) and id 1 for pushButton_3 (previous page); the
    // click handlers branch on these numbers.
    Q3ButtonGroup* buttonGroup_0;
    QHBoxLayout* buttonGroupLayout_0;
    QHBoxLayout* horizontalLayout;
    QPushButton* pushButton_2;
    QPushButton* pushButton_3;
    QHBoxLayout* horizontalLayout_3;
    QLabel* label_2;
    QLabel* pageNumLabel;
    // Reports id 0 for pushButton_5 (next page) and id 1 for pushButton_4 (last page). The numbers
    // in the member names run against the ids here.
    Q3ButtonGroup* buttonGroup_1;
    QHBoxLayout* buttonGroupLayout_1;
    QHBoxLayout* horizontalLayout_2;
    QPushButton* pushButton_5;
    QPushButton* pushButton_4;

    // objectName and context: "MsgHistoryListWidget" for the history panel; the notice panel
    // passes its own.
    void setupUi(QWidget* form, const char* objectName = "MsgHistoryListWidget",
                 const char* context = "MsgHistoryListWidget")
    {
        // A name the caller has already set stays; objectName is just the fallback for an unnamed
        // form.
        if (form->objectName().isEmpty())
            form->setObjectName(QString::fromUtf8(objectName));
        form->resize(397, 410);
        // Passing the form to the constructor installs the layout on it. Qt refuses a second
        // layout on the same widget, so setupUi expects a form that has none and is called once
        // per form.
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(form);
        widget->setObjectName(QStringLiteral("widget"));
        verticalLayout_2 = new QVBoxLayout(widget);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        msgHistoryRecord = new KOVXU::MsgListWidget(widget);
        msgHistoryRecord->setObjectName(QStringLiteral("msgHistoryRecord"));
        msgHistoryRecord->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        verticalLayout_2->addWidget(msgHistoryRecord);

        bottomWidget = new QWidget(widget);
        bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
        // Equal minimum and maximum fix the bar at 31 pixels. The margins of 3 above and below
        // leave 25 for the buttons and the label.
        bottomWidget->setMinimumHeight(31);
        bottomWidget->setMaximumHeight(31);
        horizontalLayout_5 = new QHBoxLayout(bottomWidget);
        horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
        horizontalLayout_5->setSpacing(6);
        // The style's left margin serves both sides. It is read once, so a style set later does
        // not move the bar's contents.
        const int side = bottomWidget->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
        horizontalLayout_5->setContentsMargins(side, 3, side, 3);
        pushButtonClear = new QPushButton(bottomWidget);
        pushButtonClear->setObjectName(QStringLiteral("pushButtonClear"));
        pushButtonClear->setMinimumSize(65, 23);
        pushButtonClear->setMaximumHeight(20);
        pushButtonClear->setCursor(Qt::PointingHandCursor);
        pushButtonClear->setFlat(true);
        horizontalLayout_5->addWidget(pushButtonClear);
        // Takes up spare width, which keeps the clear button at the left edge and pushes the
        // paging controls away from it.
        horizontalSpacer = new QSpacerItem(104, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_5->addItem(horizontalSpacer);

        // Starts without a parent; the addLayout call further down hands it to horizontalLayout_5,
        // which then owns it. The notice panel realigns both button groups through this layout, so
        // they must stay direct items of it.
        hLayout_0 = new QHBoxLayout();
        hLayout_0->setObjectName(QStringLiteral("hLayout_0"));
        hLayout_0->setSpacing(6);
        buttonGroup_0 = new Q3ButtonGroup(bottomWidget);
        buttonGroup_0->setObjectName(QStringLiteral("buttonGroup_0"));
        buttonGroupLayout_0 = new QHBoxLayout(buttonGroup_0);
        buttonGroupLayout_0->setSpacing(6);
        buttonGroupLayout_0->setContentsMargins(0, 0, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // Creation order decides the ids, so swapping this call with the one for pushButton_3
        // would exchange "first" and "previous" in the click handlers, even if the layout order
        // stayed the same.
        pushButton_2 = PageButton(buttonGroup_0, "pushButton_2", ":/Chat/Skins_1/Icon/btn_First_Page.png");
        horizontalLayout->addWidget(pushButton_2);
        pushButton_3 = PageButton(buttonGroup_0, "pushButton_3", ":/Chat/Skins_1/Icon/btn_Previous_Page.png");
        horizontalLayout->addWidget(pushButton_3);
        buttonGroupLayout_0->addLayout(horizontalLayout);
        // setAlignment looks the nested layout up among the items already added, so it has no
        // effect if called before addLayout.
        buttonGroupLayout_0->setAlignment(horizontalLayout, Qt::AlignTop);
        hLayout_0->addWidget(buttonGroup_0);

        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(6);
        label_2 = new QLabel(bottomWidget);
        label_2->setObjectName(QStringLiteral("label_2"));
        horizontalLayout_3->addWidget(label_2);
        pageNumLabel = new QLabel(bottomWidget);
        pageNumLabel->setObjectName(QStringLiteral("pageNumLabel"));
        // Lets the label widen with the bar, so that a longer text such as "12/34" finds room.
        pageNumLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        horizontalLayout_3->addWidget(pageNumLabel);
        hLayout_0->addLayout(horizontalLayout_3);

        buttonGroup_1 = new Q3ButtonGroup(bottomWidget);
        buttonGroup_1->setObjectName(QStringLiteral("buttonGroup_1"));
        buttonGroupLayout_1 = new QHBoxLayout(buttonGroup_1);
        buttonGroupLayout_1->setSpacing(6);
        buttonGroupLayout_1->setContentsMargins(0, 0, 0, 0);
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        // "Next" must be created before "last" to get id 0.
        pushButton_5 = PageButton(buttonGroup_1, "pushButton_5", ":/Chat/Skins_1/Icon/btn_Next_Page.png");
        horizontalLayout_2->addWidget(pushButton_5);
        pushButton_4 = PageButton(buttonGroup_1, "pushButton_4", ":/Chat/Skins_1/Icon/btn_Last_Page.png");
        horizontalLayout_2->addWidget(pushButton_4);
        buttonGroupLayout_1->addLayout(horizontalLayout_2);
        buttonGroupLayout_1->setAlignment(horizontalLayout_2, Qt::AlignTop);
        hLayout_0->addWidget(buttonGroup_1);
        horizontalLayout_5->addLayout(hLayout_0);

        verticalLayout_2->addWidget(bottomWidget);
        verticalLayout->addWidget(widget);

        // The context doubles as the source text: without a matching translation the title is the
        // context string itself.
        form->setWindowTitle(QCoreApplication::translate(context, context));
        pushButtonClear->setText(QCoreApplication::translate(context, "清空"));
        label_2->setText(QCoreApplication::translate(context, "页数"));
        // Placeholder until a panel writes its own current page and page count.
        pageNumLabel->setText(QStringLiteral("1/1"));
    }

private:
    // Creates one flat icon button as a child of the group. The parent gives the button its owner
    // and ties it to the group whose clicked signal reports it; placing it in a layout is left to
    // the caller.
    static QPushButton* PageButton(Q3ButtonGroup* group, const char* name, const char* icon)
    {
        auto* button = new QPushButton(group);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(20, 20);
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        button->setIcon(QIcon(QString::fromLatin1(icon)));
        return button;
    }
};

namespace Ui {
// Gives the form its name in namespace Ui, apart from the widget class of the same name in KOVXU.
// The notice panel instantiates this type too.
class MsgHistoryListWidget : public Ui_MsgHistoryListWidget
{
};
}  // namespace Ui
