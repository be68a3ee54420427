// Form of the chat window base: an outer frame, a 61-pixel title bar (the peer's head picture, the
// name as a link, the signature, the function buttons, the logo and the minimise / maximise /
// close row) above the work widget on which a chat window sets up its own form.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Widget/ClickLabel.h"
#include "client/UI/Widget/MetricsLabel.h"

#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QWidget>

// Holds plain pointers to the widgets and layouts of the form. They have no values until setupUi()
// has run, and the object deletes nothing: the widgets belong to their Qt parents and go with the
// dialog, so the pointers must not be used after it.
class Ui_BChatDialog
{
public:
    QHBoxLayout* horizontalLayout_11;
    QWidget* outWidget;
    QHBoxLayout* horizontalLayout;
    QWidget* ImageWidget;
    QHBoxLayout* horizontalLayout_3;
    QWidget* foregroundWidget;
    QVBoxLayout* verticalLayout_7;
    QWidget* titleBarWidget;
    QHBoxLayout* horizontalLayout_10;
    QWidget* titleBarWidget_2;
    QHBoxLayout* horizontalLayout_5;
    QHBoxLayout* titleHLayout_0;
    KOVXU::ClickLabel* headPicLabel;
    QVBoxLayout* vLayout_1;
    QHBoxLayout* hLayout_2;
    QLabel* displayNameLabel;
    QVBoxLayout* verticalLayout;
    KOVXU::MetricsLabel* label_2;
    QWidget* functionButtonWidget;
    QHBoxLayout* horizontalLayout_6;
    Q3ButtonGroup* buttonGroup;
    QVBoxLayout* buttonGroupLayout;
    QHBoxLayout* horizontalLayout_8;
    QPushButton* ride8PushButton;
    QPushButton* FGrpSetPushButton;
    QPushButton* juBaoPushButton;
    QPushButton* fileTsPushButton;
    QPushButton* voipButton;
    QPushButton* btAsFriend;
    QSpacerItem* horizontalSpacer;
    QLabel* logoLabel;
    QVBoxLayout* buttonVLayout;
    Q3ButtonGroup* titleBarButtonGroup;
    QVBoxLayout* titleBarButtonGroupLayout;
    QHBoxLayout* horizontalLayout_7;
    QPushButton* pushButtonMin_2;
    QPushButton* pushButtonMax_2;
    QPushButton* pushButtonClose_2;
    QWidget* baseWorkWidget;

    // Builds the tree from the outside in and is meant to run once per dialog, since a widget
    // accepts only one layout. Widgets get their real parent at creation; inner layouts are
    // created without an owner and receive one when they are added to an outer layout.
    void setupUi(QDialog* BChatDialog)
    {
        // A name the caller has already given is kept.
        if (BChatDialog->objectName().isEmpty())
            BChatDialog->setObjectName(QStringLiteral("BChatDialog"));
        BChatDialog->resize(587, 449);
        // Lets the dialog itself take the keyboard focus when it is clicked.
        BChatDialog->setFocusPolicy(Qt::ClickFocus);
        BChatDialog->setSizeGripEnabled(true);
        BChatDialog->setWindowTitle(QStringLiteral("BChatDialog"));

        horizontalLayout_11 = Box<QHBoxLayout>(BChatDialog, "horizontalLayout_11");
        outWidget = Widget<QWidget>(BChatDialog, "outWidget");
        horizontalLayout_11->addWidget(outWidget);
        horizontalLayout = Box<QHBoxLayout>(outWidget, "horizontalLayout");
        // Leaves one pixel of the outer widget visible on each side of its content. The two
        // layouts inside it have zero margins, so their widgets fill the space completely.
        horizontalLayout->setContentsMargins(1, 1, 1, 1);
        ImageWidget = Widget<QWidget>(outWidget, "ImageWidget");
        horizontalLayout->addWidget(ImageWidget);
        horizontalLayout_3 = Box<QHBoxLayout>(ImageWidget, "horizontalLayout_3");
        foregroundWidget = Widget<QWidget>(ImageWidget, "foregroundWidget");
        horizontalLayout_3->addWidget(foregroundWidget);
        verticalLayout_7 = Box<QVBoxLayout>(foregroundWidget, "verticalLayout_7");

        titleBarWidget = Widget<QWidget>(foregroundWidget, "titleBarWidget");
        // Equal minimum and maximum heights pin the bar at 61 pixels; 16777215 is Qt's largest
        // widget size, which leaves the width unlimited.
        titleBarWidget->setMinimumSize(0, 61);
        titleBarWidget->setMaximumSize(16777215, 61);
        verticalLayout_7->addWidget(titleBarWidget);
        horizontalLayout_10 = Box<QHBoxLayout>(titleBarWidget, "horizontalLayout_10");
        titleBarWidget_2 = Widget<QWidget>(titleBarWidget, "titleBarWidget_2");
        horizontalLayout_10->addWidget(titleBarWidget_2);
        horizontalLayout_5 = Box<QHBoxLayout>(titleBarWidget_2, "horizontalLayout_5");

        titleHLayout_0 = Box<QHBoxLayout>(nullptr, "titleHLayout_0");
        titleHLayout_0->setSpacing(6);
        // A margin of -1 hands the value back to Qt. In a layout nested in another one, as here,
        // that comes to 0; in one installed on a widget it is the style's default. The picture
        // thus takes 12 + 40 = 52 of the 61 pixels.
        titleHLayout_0->setContentsMargins(9, 12, 0, -1);
        headPicLabel = Widget<KOVXU::ClickLabel>(titleBarWidget_2, "headPicLabel");
        headPicLabel->setFixedSize(40, 40);
        titleHLayout_0->addWidget(headPicLabel);

        vLayout_1 = Box<QVBoxLayout>(nullptr, "vLayout_1");
        vLayout_1->setSpacing(6);
        vLayout_1->setContentsMargins(-1, -1, -1, -1);
        hLayout_2 = Box<QHBoxLayout>(nullptr, "hLayout_2");
        hLayout_2->setSpacing(6);
        hLayout_2->setContentsMargins(6, -1, -1, -1);
        displayNameLabel = Widget<QLabel>(titleBarWidget_2, "displayNameLabel");
        // The name asks for its natural width, while the label after it has an expanding policy
        // and takes what is left of the row.
        displayNameLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QFont bold;
        // 75 is the bold weight on Qt's 0 to 99 scale, so this call and the next one agree.
        bold.setWeight(75);
        bold.setBold(true);
        bold.setUnderline(false);
        displayNameLabel->setFont(bold);
        displayNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Sample text, shown until another text is set.
        displayNameLabel->setText(QStringLiteral("昵称（备注）"));
        hLayout_2->addWidget(displayNameLabel);
        verticalLayout = Box<QVBoxLayout>(nullptr, "verticalLayout");
        verticalLayout->setSpacing(6);
        // Sets this label 2 pixels lower than the top of the name beside it.
        verticalLayout->setContentsMargins(-1, 2, -1, -1);
        label_2 = Widget<KOVXU::MetricsLabel>(titleBarWidget_2, "label_2");
        label_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        label_2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label_2->setMargin(0);
        verticalLayout->addWidget(label_2);
        hLayout_2->addLayout(verticalLayout);
        vLayout_1->addLayout(hLayout_2);

        functionButtonWidget = Widget<QWidget>(titleBarWidget_2, "functionButtonWidget");
        functionButtonWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        horizontalLayout_6 = Box<QHBoxLayout>(functionButtonWidget, "horizontalLayout_6");
        // This layout is installed on a widget, so the -1 on the right gives the style's default
        // margin here and not 0.
        horizontalLayout_6->setContentsMargins(0, 0, -1, 0);
        buttonGroup = Widget<Q3ButtonGroup>(functionButtonWidget, "buttonGroup");
        buttonGroupLayout = Box<QVBoxLayout>(buttonGroup, "buttonGroupLayout");
        buttonGroupLayout->setSpacing(6);
        buttonGroupLayout->setAlignment(Qt::AlignTop);
        // The buttons below are created as children of the group, and this row is hung into the
        // group's own layout afterwards, so the parent and the layout match.
        horizontalLayout_8 = Box<QHBoxLayout>(nullptr, "horizontalLayout_8");
        ride8PushButton =
            Button(buttonGroup, "ride8PushButton", ":/Chat/Skins_1/Icon/Dlg_Grp_CreateRide8.png",
                   QSize(22, 22), QStringLiteral("创建聊吧"));
        FGrpSetPushButton =
            Button(buttonGroup, "FGrpSetPushButton", ":/Chat/Skins_1/Icon/Dlg_Grp_setting.png", QSize(29, 22),
                   QStringLiteral("群设置"));
        juBaoPushButton = Button(buttonGroup, "juBaoPushButton", ":/Chat/Skins_1/Icon/Dlg_Grp_110.png",
                                 QSize(22, 22), QStringLiteral("举报"));
        fileTsPushButton = Button(buttonGroup, "fileTsPushButton", ":/Chat/Skins_1/Icon/Chat_File.png",
                                  QSize(22, 22), QStringLiteral("传送文件"));
        // No icon path is passed, because the helper can load only one picture and this button
        // needs a separate one for its disabled state.
        voipButton = Button(buttonGroup, "voipButton", nullptr, QSize(22, 22), QStringLiteral("语音通话"));
        QIcon voip;
        // The empty size lets the icon take the picture's own size. With the second file
        // registered for the disabled mode, Qt shows that picture and does not derive a grey one
        // from the first.
        voip.addFile(QStringLiteral(":/Voip/Skins_1/Icon/voip_phone.png"), QSize(), QIcon::Normal,
                     QIcon::Off);
        voip.addFile(QStringLiteral(":/Voip/Skins_1/Icon/phone_disable.png"), QSize(), QIcon::Disabled,
                     QIcon::Off);
        voipButton->setIcon(voip);
        voipButton->setMinimumSize(22, 22);
        voipButton->setMouseTracking(false);
        // The order of this list is the order on screen from left to right.
        for (QPushButton* b :
             {ride8PushButton, FGrpSetPushButton, juBaoPushButton, fileTsPushButton, voipButton})
            horizontalLayout_8->addWidget(b);
        buttonGroupLayout->addLayout(horizontalLayout_8);
        horizontalLayout_6->addWidget(buttonGroup);
        // Stands outside the button group, in the surrounding widget's layout, so hiding the group
        // does not hide it. It is also the one button of the form with a caption, which the helper
        // does not set; the empty tip means no tool tip.
        btAsFriend = Button(functionButtonWidget, "btAsFriend", ":/Chat/Skins_1/Icon/Dlg_Grp_CreateRide8.png",
                            QSize(22, 22), QString());
        btAsFriend->setText(QStringLiteral("加为好友"));
        horizontalLayout_6->addWidget(btAsFriend);
        // Takes up the spare width, so the buttons stay together on the left. The layout owns the
        // spacer once it is added.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_6->addItem(horizontalSpacer);
        vLayout_1->addWidget(functionButtonWidget);
        titleHLayout_0->addLayout(vLayout_1);

        logoLabel = Widget<QLabel>(titleBarWidget_2, "logoLabel");
        // The fixed size leaves all changes in width to the name and button column before it.
        logoLabel->setFixedSize(102, 31);
        titleHLayout_0->addWidget(logoLabel);
        horizontalLayout_5->addLayout(titleHLayout_0);

        buttonVLayout = Box<QVBoxLayout>(nullptr, "buttonVLayout");
        buttonVLayout->setContentsMargins(-1, -1, -1, 0);
        titleBarButtonGroup = Widget<Q3ButtonGroup>(titleBarWidget_2, "titleBarButtonGroup");
        titleBarButtonGroup->setFlat(true);
        titleBarButtonGroup->setFixedHeight(20);
        titleBarButtonGroupLayout = Box<QVBoxLayout>(titleBarButtonGroup, "titleBarButtonGroupLayout");
        // Leaves 20 pixels free before the first button, so with three 20-pixel buttons and no
        // spacing the row needs 20 + 60 = 80 pixels.
        titleBarButtonGroupLayout->setContentsMargins(20, 0, 0, 0);
        titleBarButtonGroupLayout->setAlignment(Qt::AlignTop);
        horizontalLayout_7 = Box<QHBoxLayout>(nullptr, "horizontalLayout_7");
        pushButtonMin_2 =
            Button(titleBarButtonGroup, "pushButtonMin_2", ":/titleBar/Skins_1/Icon/titleBarMin.png",
                   QSize(20, 20), QStringLiteral("最小化"));
        pushButtonMax_2 =
            Button(titleBarButtonGroup, "pushButtonMax_2", ":/titleBar/Skins_1/Icon/titleBarMax.png",
                   QSize(20, 20), QStringLiteral("最大化"));
        // Each click flips isChecked(), unlike the buttons beside it.
        pushButtonMax_2->setCheckable(true);
        pushButtonClose_2 =
            Button(titleBarButtonGroup, "pushButtonClose_2", ":/titleBar/Skins_1/Icon/titleBarClose.png",
                   QSize(20, 20), QStringLiteral("关闭"));
        for (QPushButton* b : {pushButtonMin_2, pushButtonMax_2, pushButtonClose_2}) {
            b->setFixedSize(20, 20);
            horizontalLayout_7->addWidget(b);
        }
        titleBarButtonGroupLayout->addLayout(horizontalLayout_7);
        buttonVLayout->addWidget(titleBarButtonGroup);
        horizontalLayout_5->addLayout(buttonVLayout);

        baseWorkWidget = Widget<QWidget>(foregroundWidget, "baseWorkWidget");
        // The title bar has a fixed height, so this widget receives all further height when the
        // window grows.
        baseWorkWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        verticalLayout_7->addWidget(baseWorkWidget);

        // Has to come last: it searches the dialog's children by object name and connects slots
        // named on_<object>_<signal>. A widget created later, or renamed, would not be connected.
        QMetaObject::connectSlotsByName(BChatDialog);
    }

private:
    // Creates a child that its parent deletes. The object name matches the member's name, which
    // slot connection, style sheets and findChild() go by. The helpers can stand below their use,
    // since inline member bodies see the whole class.
    template <typename T>
    static T* Widget(QWidget* parent, const char* name)
    {
        T* w = new T(parent);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    // With an owner the layout is installed on that widget at once; with null it must be added to
    // another layout to gain a parent. Spacing and margins start at zero instead of the style's
    // defaults, so each gap in the form is one that setupUi() sets explicitly.
    template <typename T>
    static T* Box(QWidget* owner, const char* name)
    {
        T* box = owner ? new T(owner) : new T();
        box->setObjectName(QString::fromLatin1(name));
        box->setSpacing(0);
        box->setContentsMargins(0, 0, 0, 0);
        return box;
    }
    // A flat push button with the pointing-hand cursor, no text and no auto-default.
    static QPushButton* Button(QWidget* parent, const char* name, const char* icon, const QSize& iconSize,
                               const QString& tip)
    {
        auto* b = Widget<QPushButton>(parent, name);
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Return could then
        // press one of them.
        b->setAutoDefault(false);
        // Null leaves the button without an icon, for the caller to set.
        if (icon)
            b->setIcon(QIcon(QString::fromLatin1(icon)));
        b->setIconSize(iconSize);
        b->setToolTip(tip);
        return b;
    }
};

namespace Ui {
// Adds nothing; it lets a dialog class of the same name in another namespace refer to its form as
// Ui::BChatDialog.
class BChatDialog : public Ui_BChatDialog
{
};
}  // namespace Ui
