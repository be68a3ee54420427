// Form of the chat area: the warning bar, the message view and the voice recorder in the upper
// part, the rich input panel in the 170-pixel lower part.
#pragma once

#include "client/UI/Base/MsgListWidget/MsgListWidget.h"
#include "client/UI/Widget/Input/AudioRecordWidget.h"
#include "client/UI/Widget/Input/RichInputWidget.h"

#include <QtGui/QIcon>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

// Builds the widget tree of the chat form and keeps a raw pointer to each widget and layout in it.
// The pointers hold no value until setupUi has run, and the class deletes nothing: the objects are
// children of the form and go when Qt destroys it. The nesting is form, widget, bChatLeftWidget,
// and inside that leftCenterWidget above leftBottomWidget.
class Ui_MsgChatWidget
{
public:
    QHBoxLayout* horizontalLayout_2;
    QWidget* widget;
    QHBoxLayout* horizontalLayout;
    QWidget* bChatLeftWidget;
    QVBoxLayout* verticalLayout_2;
    QWidget* leftCenterWidget;
    QVBoxLayout* verticalLayout_6;
    QWidget* functionWidget;
    QHBoxLayout* horizontalLayout_3;
    QWidget* widget_2;
    QHBoxLayout* horizontalLayout_4;
    QLabel* labelWaring;
    QToolButton* toolButtonHideWaring;
    KOVXU::MsgListWidget* msgListWidget;
    KOVXU::AudioRecordWidget* recordWidget_0;
    QWidget* leftBottomWidget;
    QVBoxLayout* verticalLayout;
    KOVXU::RichInputWidget* richTextWidget;

    // Call it once per form, before using a member. A second call on the same widget would create
    // a second set of children, and Qt refuses a second top-level layout on a widget that has one.
    // Parents are built first, since Widget and Box need them at construction.
    void setupUi(QWidget* MsgChatWidget)
    {
        if (MsgChatWidget->objectName().isEmpty())
            MsgChatWidget->setObjectName(QStringLiteral("MsgChatWidget"));
        // 420 is the 250-pixel minimum of leftCenterWidget plus the fixed 170 of leftBottomWidget,
        // so the form opens with both parts at their smallest height.
        MsgChatWidget->resize(386, 420);
        MsgChatWidget->setWindowTitle(QStringLiteral("MsgChatWidget"));

        horizontalLayout_2 = Box<QHBoxLayout>(MsgChatWidget, "horizontalLayout_2", 0, 6, 0, 0, 0);
        widget = Widget<QWidget>(MsgChatWidget, "widget");
        horizontalLayout_2->addWidget(widget);
        horizontalLayout = Box<QHBoxLayout>(widget, "horizontalLayout", 0, 0, 0, 0, 0);
        bChatLeftWidget = Widget<QWidget>(widget, "bChatLeftWidget");
        bChatLeftWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        horizontalLayout->addWidget(bChatLeftWidget);
        verticalLayout_2 = Box<QVBoxLayout>(bChatLeftWidget, "verticalLayout_2", 0, 0, 0, 0, 0);

        leftCenterWidget = Widget<QWidget>(bChatLeftWidget, "leftCenterWidget");
        // This part takes the extra height: in a form 500 pixels high the lower panel keeps 170
        // and this one gets 330.
        leftCenterWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        leftCenterWidget->setMinimumHeight(250);
        verticalLayout_6 = Box<QVBoxLayout>(leftCenterWidget, "verticalLayout_6", 0, 1, 1, 1, 0);

        functionWidget = Widget<QWidget>(leftCenterWidget, "functionWidget");
        functionWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        functionWidget->setFixedHeight(34);
        horizontalLayout_3 = Box<QHBoxLayout>(functionWidget, "horizontalLayout_3", 5, 5, 0, 5, 0);
        widget_2 = Widget<QWidget>(functionWidget, "widget_2");
        // The layout has no vertical margins, so this widget is centred in the 34-pixel bar with 5
        // pixels above and below.
        widget_2->setFixedHeight(24);
        horizontalLayout_3->addWidget(widget_2);
        horizontalLayout_4 = Box<QHBoxLayout>(widget_2, "horizontalLayout_4", 5, 5, 0, 5, 0);
        labelWaring = Widget<QLabel>(widget_2, "labelWaring");
        labelWaring->setText(QStringLiteral("TextLabel"));
        horizontalLayout_4->addWidget(labelWaring);
        toolButtonHideWaring = Widget<QToolButton>(widget_2, "toolButtonHideWaring");
        toolButtonHideWaring->setCursor(Qt::PointingHandCursor);
        toolButtonHideWaring->setToolButtonStyle(Qt::ToolButtonIconOnly);
        toolButtonHideWaring->setIcon(QIcon(QStringLiteral(":/Icon/Skins_1/Icon/TreeNoticebulletin.png")));
        toolButtonHideWaring->setText(QString());
        horizontalLayout_4->addWidget(toolButtonHideWaring);
        verticalLayout_6->addWidget(functionWidget);

        msgListWidget = Widget<KOVXU::MsgListWidget>(leftCenterWidget, "msgListWidget");
        // The one vertically expanding child here. At the 250-pixel minimum, 250 - 1 (top margin)
        // - 34 - 33 leaves it 182 pixels while the recorder has its minimum height; a bar that is
        // hidden gives its height to the list.
        msgListWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        verticalLayout_6->addWidget(msgListWidget);
        recordWidget_0 = Widget<KOVXU::AudioRecordWidget>(leftCenterWidget, "recordWidget_0");
        recordWidget_0->setMinimumHeight(33);
        verticalLayout_6->addWidget(recordWidget_0);
        verticalLayout_2->addWidget(leftCenterWidget);

        leftBottomWidget = Widget<QWidget>(bChatLeftWidget, "leftBottomWidget");
        leftBottomWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        leftBottomWidget->setFixedHeight(170);
        verticalLayout = Box<QVBoxLayout>(leftBottomWidget, "verticalLayout", 0, 0, 0, 0, 0);
        richTextWidget = Widget<KOVXU::RichInputWidget>(leftBottomWidget, "richTextWidget");
        richTextWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        verticalLayout->addWidget(richTextWidget);
        verticalLayout_2->addWidget(leftBottomWidget);
    }

private:
    // T needs a constructor that takes a parent widget; the parent then owns the result.
    template <typename T>
    static T* Widget(QWidget* parent, const char* name)
    {
        T* w = new T(parent);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    // Constructing the layout with owner installs it there, so widgets added to it become children
    // of owner. The numbers are spacing, then left, top, right, bottom: 0, 6, 0, 0, 0 means no
    // spacing and 6 pixels at the left.
    template <typename T>
    static T* Box(QWidget* owner, const char* name, int spacing, int left, int top, int right, int bottom)
    {
        T* box = new T(owner);
        box->setObjectName(QString::fromLatin1(name));
        box->setSpacing(spacing);
        box->setContentsMargins(left, top, right, bottom);
        return box;
    }
};

namespace Ui {
class MsgChatWidget : public Ui_MsgChatWidget
{
};
}  // namespace Ui
