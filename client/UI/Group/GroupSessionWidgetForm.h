// The form of the group tab frame: a top bar with the two page buttons ("群组", "聊吧"), the
// group search and the create button, above the stacked pages of the group list and the chat-bar
// list.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Group/GroupListWidget.h"
#include "client/UI/Group/SessionListWidget.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Holds pointers to the widgets and layouts of the tab. None of them is set until setupUi has run,
// and the class deletes none of them: Qt's parent tree under the frame does, so they must not be
// used once the frame is gone.
class Ui_GroupSessionWidget
{
public:
    QHBoxLayout* horizontalLayout_3;
    QWidget* widget;
    QVBoxLayout* verticalLayout;
    QWidget* groupSesTopWidget;
    QHBoxLayout* horizontalLayout_2;
    Q3ButtonGroup* gsTopButtonGroup;
    QHBoxLayout* horizontalLayout;
    QPushButton* pushButton_3;
    QPushButton* pushButton_4;
    QPushButton* pushButtonSearch;
    QPushButton* pButtonCreate;
    QWidget* widget_3;
    QHBoxLayout* horizontalLayout_4;
    QStackedWidget* stackedWidget;
    QWidget* groupPage_0;
    QHBoxLayout* horizontalLayout_5;
    KOVXU::GroupListWidget* grpGrpWidget;
    QWidget* sessionPage_1;
    QHBoxLayout* horizontalLayout_6;
    KOVXU::SessionListWidget* tmpSessionWidget;

    // Builds the tree from the outside in. Run it once per frame: a second run would make a second
    // set of children and find the frame's layout place taken.
    void setupUi(QWidget* frame)
    {
        // A name the caller has already set is kept, so style sheets and look-ups that use it
        // still match.
        if (frame->objectName().isEmpty())
            frame->setObjectName(QStringLiteral("GroupSessionWidget"));
        frame->resize(366, 586);
        horizontalLayout_3 = Row(frame, "horizontalLayout_3");
        widget = Named<QWidget>(frame, "widget");
        verticalLayout = new QVBoxLayout(widget);
        Tight(verticalLayout, "verticalLayout");
        groupSesTopWidget = Named<QWidget>(widget, "groupSesTopWidget");
        groupSesTopWidget->setFixedHeight(31);
        horizontalLayout_2 = Row(groupSesTopWidget, "horizontalLayout_2");
        // Row has just set the margins to 0, so the 4 pixels above and below must be set after it.
        horizontalLayout_2->setContentsMargins(0, 4, 0, 4);
        gsTopButtonGroup = Named<Q3ButtonGroup>(groupSesTopWidget, "gsTopButtonGroup");
        gsTopButtonGroup->setExclusive(true);
        gsTopButtonGroup->setMinimumHeight(31);
        gsTopButtonGroup->setFrameShape(QFrame::NoFrame);
        gsTopButtonGroup->setMouseTracking(true);
        horizontalLayout = new QHBoxLayout(gsTopButtonGroup);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(5);
        horizontalLayout->setContentsMargins(10, 0, 10, 0);
        horizontalLayout->setAlignment(Qt::AlignTop);
        pushButton_3 = Button(gsTopButtonGroup, "pushButton_3", true);
        // Must agree with the page chosen at the end of setupUi: the first button is down while
        // page 0 shows.
        pushButton_3->setChecked(true);
        pushButton_4 = Button(gsTopButtonGroup, "pushButton_4", true);
        horizontalLayout->addWidget(pushButton_3);
        horizontalLayout->addWidget(pushButton_4);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButtonSearch = Button(gsTopButtonGroup, "pushButtonSearch", false);
        pushButtonSearch->setIcon(QIcon(QStringLiteral(":/Icon/Skins_1/Icon/icon_SearchGroup.png")));
        pushButtonSearch->setIconSize(QSize(22, 16));
        pButtonCreate = Button(gsTopButtonGroup, "pButtonCreate", false);
        horizontalLayout->addWidget(pushButtonSearch);
        horizontalLayout->addWidget(pButtonCreate);
        horizontalLayout_2->addWidget(gsTopButtonGroup);
        verticalLayout->addWidget(groupSesTopWidget);
        widget_3 = Named<QWidget>(widget, "widget_3");
        widget_3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        horizontalLayout_4 = Row(widget_3, "horizontalLayout_4");
        stackedWidget = Named<QStackedWidget>(widget_3, "stackedWidget");
        // Made without a parent: the stacked widget takes the page over in addWidget further down,
        // and until then nothing owns it.
        groupPage_0 = Named<QWidget>(nullptr, "groupPage_0");
        horizontalLayout_5 = Row(groupPage_0, "horizontalLayout_5");
        grpGrpWidget = Named<KOVXU::GroupListWidget>(groupPage_0, "grpGrpWidget");
        horizontalLayout_5->addWidget(grpGrpWidget);
        // The order of the two addWidget calls gives the page numbers: the group list is 0, the
        // chat-bar list 1.
        stackedWidget->addWidget(groupPage_0);
        sessionPage_1 = Named<QWidget>(nullptr, "sessionPage_1");
        horizontalLayout_6 = Row(sessionPage_1, "horizontalLayout_6");
        tmpSessionWidget = Named<KOVXU::SessionListWidget>(sessionPage_1, "tmpSessionWidget");
        horizontalLayout_6->addWidget(tmpSessionWidget);
        stackedWidget->addWidget(sessionPage_1);
        horizontalLayout_4->addWidget(stackedWidget);
        verticalLayout->addWidget(widget_3);
        horizontalLayout_3->addWidget(widget);
        retranslateUi(frame);
        stackedWidget->setCurrentIndex(0);
    }

    // Touches all four buttons, so they have to exist first; after that it can run again whenever
    // the language changes.
    void retranslateUi(QWidget* frame)
    {
        frame->setWindowTitle(QStringLiteral("GroupSessionWidget"));
        Text(pushButton_3, "群组", "我的群组");
        Text(pushButton_4, "聊吧", "我的聊吧");
        Text(pushButtonSearch, nullptr, "查找群组");
        Text(pButtonCreate, "创建", "创建群组、聊吧");
    }

private:
    // Returns the given text itself when no installed translator knows it. The context name is
    // part of the look-up key, so changing it loses the translations.
    static QString Tr(const char* text)
    {
        return QCoreApplication::translate("GroupSessionWidget", text, nullptr);
    }
    static void Text(QPushButton* button, const char* text, const char* tip)
    {
        // A null text gives an empty label, so the search button shows its icon alone and explains
        // itself by the tip.
        button->setText(text ? Tr(text) : QString());
        button->setToolTip(Tr(tip));
    }
    // Works for any W that can be made from a parent pointer. The parent owns the result; with a
    // null parent the caller has to find it an owner.
    template <typename W>
    static W* Named(QWidget* parent, const char* name)
    {
        auto* w = new W(parent);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    // Replaces the style's own spacing and margins, which would otherwise leave gaps round the
    // nested widgets. The button row sets its own values instead.
    static void Tight(QBoxLayout* layout, const char* name)
    {
        layout->setObjectName(QString::fromLatin1(name));
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    static QHBoxLayout* Row(QWidget* on, const char* name)
    {
        auto* row = new QHBoxLayout(on);
        Tight(row, name);
        return row;
    }
    static QPushButton* Button(QWidget* parent, const char* name, bool checkable)
    {
        auto* button = Named<QPushButton>(parent, name);
        button->setCheckable(checkable);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    }
};
