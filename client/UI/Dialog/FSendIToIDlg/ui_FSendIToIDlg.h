// Form of the own-mobile short-message window: the message view above the input panel.
#pragma once

#include "client/UI/Base/MsgListWidget/MsgListWidget.h"
#include "client/UI/Widget/Input/RichInputWidget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the widgets of a form: a message list stacked above a strip that holds the input widget.
// setupUi creates them all below the form it is given, so Qt's parent ownership frees them and the
// pointers here own nothing. Those pointers are uninitialised until setupUi has run.
class Ui_FSendIToIDlg
{
public:
    QVBoxLayout* verticalLayout;
    KOVXU::MsgListWidget* MsgShowWidget;
    QWidget* widget;
    QHBoxLayout* horizontalLayout;
    KOVXU::RichInputWidget* inputWidget;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("FSendIToIDlg"));
        // Giving the form to the constructor installs this as the form's layout. Qt refuses a
        // second layout on the same widget, so setupUi runs once per form.
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        MsgShowWidget = new KOVXU::MsgListWidget(form);
        MsgShowWidget->setObjectName(QStringLiteral("MsgShowWidget"));
        MsgShowWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        verticalLayout->addWidget(MsgShowWidget);
        widget = new QWidget(form);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // The fixed height overrides the Expanding policy set just above, so the list takes the
        // rest: a form 500 high gives it 352.
        widget->setFixedHeight(148);
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        inputWidget = new KOVXU::RichInputWidget(widget);
        inputWidget->setObjectName(QStringLiteral("inputWidget"));
        horizontalLayout->addWidget(inputWidget);
        verticalLayout->addWidget(widget);
    }
};

namespace Ui {
class FSendIToIDlg : public Ui_FSendIToIDlg
{
};
}  // namespace Ui
