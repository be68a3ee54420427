// Form of the one-to-one chat window, set up on the work area of the chat window base: the chat
// area on the left; on the right a row of four page buttons (message history, file transfer,
// video, voice) over a stack with one page per button, the voice page showing both parties' head
// pictures, names and ids around the call panel.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Chat/FileTsWidget.h"
#include "client/UI/Chat/MsgChatWidget.h"
#include "client/UI/Widget/HeadFrame.h"
#include "client/UI/Widget/MsgHistoryListWidget/MsgHistoryListWidget.h"
#include "client/UI/Widget/Video/VideoWidget.h"
#include "client/UI/Widget/Voip/VoipCallDlg.h"
#include "client/UI/Widget/XPushButton.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QFont>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QWidget>

// Builds the widget tree of the one-to-one chat window in a single setupUi call and keeps plain
// pointers into it. The widget passed to setupUi ends up owning the whole tree through Qt's parent
// chain, so the form deletes nothing and its pointers are valid only while that widget lives. They
// have no initial value, so none may be read before setupUi has run. setupUi creates and nests
// everything with the private helpers, then fills in the texts through retranslateUi, picks the
// first page and connects slots by object name.
class Ui_KovChatDlg
{
public:
    QHBoxLayout* horizontalLayout_4;
    QWidget* backgroundWidget;
    QHBoxLayout* horizontalLayout;
    QWidget* msgLeftWidget;
    QVBoxLayout* verticalLayout;
    KOVXU::MsgChatWidget* msgWidget;
    QWidget* msgRightWidget;
    QVBoxLayout* verticalLayout_2;
    QWidget* widget;
    QVBoxLayout* verticalLayout_3;
    QWidget* buttonWidget;
    QHBoxLayout* horizontalLayout_6;
    // Parent of the four page buttons and holder of their row; setupUi puts it in exclusive mode.
    Q3ButtonGroup* buttonGroup;
    QVBoxLayout* buttonGroupLayout;
    QHBoxLayout* hLayout_5;
    KOVXU::XPushButton* pushButton_msgHistory;
    KOVXU::XPushButton* pushButton_fileTs;
    KOVXU::XPushButton* pushButtonVideo;
    KOVXU::XPushButton* voipTabButton;
    // Page order is the order of the addWidget calls in setupUi: 0 history, 1 files, 2 video, 3
    // voice. It matches the button row from left to right, so a change to one order needs the same
    // change to the other.
    QStackedWidget* stackedWidget_2;
    KOVXU::MsgHistoryListWidget* msgHistoryTab;
    // This wrapper is page 1 of the stack, not fileTsTab, which sits inside it. Code that selects
    // a page by widget must pass the wrapper.
    QWidget* fileTsTabOld;
    QVBoxLayout* verticalLayout_7;
    KOVXU::FileTsWidget* fileTsTab;
    // Page 2 of the stack; Videotab, which differs from it in name by one digit, is the video
    // widget inside it.
    QWidget* Videotab1;
    QVBoxLayout* verticalLayout_8;
    QVBoxLayout* verticalLayout_6;
    KOVXU::VideoWidget* Videotab;
    QWidget* VoipTab;
    QHBoxLayout* horizontalLayout_22;
    QVBoxLayout* verticalLayout_4;
    QHBoxLayout* horizontalLayout_2;
    QWidget* pFrameWidget_1;
    QHBoxLayout* horizontalLayout_23;
    // Head picture above the call panel; headLabe_2 is the one below. The form does not fix which
    // party goes where, that is up to the code that fills the labels.
    HeadFrame* headLabe_1;
    QHBoxLayout* horizontalLayout_3;
    QVBoxLayout* vLayout0_0;
    QLabel* nameLabel_1;
    QLabel* idLabel_1;
    QHBoxLayout* horizontalLayout_5;
    KOVXU::VoipCallDlg* voipcallwidget;
    QHBoxLayout* horizontalLayout_7;
    QWidget* pFrameWidget_2;
    QHBoxLayout* horizontalLayout_24;
    HeadFrame* headLabe_2;
    QHBoxLayout* horizontalLayout_21;
    QVBoxLayout* vLayout1_1;
    QLabel* nameLabel_2;
    QLabel* idLabel_2;

    // Call it once per widget: the outer layout is installed on the widget itself, and Qt refuses
    // a second layout on a widget that already has one, while the pointers here would already have
    // moved on to the new objects.
    void setupUi(QWidget* KovChatDlg)
    {
        // A name the caller has already given is kept, so style sheet selectors and lookups that
        // rely on it go on working.
        if (KovChatDlg->objectName().isEmpty())
            KovChatDlg->setObjectName(QStringLiteral("KovChatDlg"));
        KovChatDlg->resize(577, 474);
        KovChatDlg->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

        horizontalLayout_4 = Layout<QHBoxLayout>(KovChatDlg, "horizontalLayout_4");
        horizontalLayout_4->setSpacing(0);
        horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
        backgroundWidget = Named(new QWidget(KovChatDlg), "backgroundWidget");
        horizontalLayout = Layout<QHBoxLayout>(backgroundWidget, "horizontalLayout");
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);

        msgLeftWidget = Named(new QWidget(backgroundWidget), "msgLeftWidget");
        // The left side may shrink to 200 pixels. The right side has the Minimum policy, which
        // does not let it go below its size hint, so in a narrow window the chat area gives way
        // first.
        msgLeftWidget->setMinimumSize(200, 0);
        verticalLayout = Layout<QVBoxLayout>(msgLeftWidget, "verticalLayout");
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        msgWidget = Named(new KOVXU::MsgChatWidget(msgLeftWidget), "msgWidget");
        msgWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        verticalLayout->addWidget(msgWidget);
        horizontalLayout->addWidget(msgLeftWidget);

        msgRightWidget = Named(new QWidget(backgroundWidget), "msgRightWidget");
        msgRightWidget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        verticalLayout_2 = Layout<QVBoxLayout>(msgRightWidget, "verticalLayout_2");
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(1, 0, 6, 0);
        widget = Named(new QWidget(msgRightWidget), "widget");
        verticalLayout_3 = Layout<QVBoxLayout>(widget, "verticalLayout_3");
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);

        buttonWidget = Named(new QWidget(widget), "buttonWidget");
        buttonWidget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        // Equal minimum and maximum heights fix the button strip at 33 pixels. 16777215 is Qt's
        // own upper limit for a widget size, so the width stays unrestricted.
        buttonWidget->setMinimumSize(0, 33);
        buttonWidget->setMaximumSize(16777215, 33);
        horizontalLayout_6 = Layout<QHBoxLayout>(buttonWidget, "horizontalLayout_6");
        horizontalLayout_6->setSpacing(0);
        horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
        buttonGroup = Named(new Q3ButtonGroup(buttonWidget), "buttonGroup");
        buttonGroup->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        buttonGroup->setExclusive(true);
        buttonGroup->setTitle(QString());
        buttonGroupLayout = new QVBoxLayout(buttonGroup);
        buttonGroupLayout->setSpacing(0);
        // The 7 pixels at the top come out of the strip's 33, which leaves the button row at most
        // 33 - 7 = 26.
        buttonGroupLayout->setContentsMargins(0, 7, 0, 0);
        hLayout_5 = new QHBoxLayout();
        hLayout_5->setObjectName(QStringLiteral("hLayout_5"));
        pushButton_msgHistory = TabButton(buttonGroup, "pushButton_msgHistory");
        hLayout_5->addWidget(pushButton_msgHistory);
        pushButton_fileTs = TabButton(buttonGroup, "pushButton_fileTs");
        hLayout_5->addWidget(pushButton_fileTs);
        pushButtonVideo = TabButton(buttonGroup, "pushButtonVideo");
        hLayout_5->addWidget(pushButtonVideo);
        voipTabButton = TabButton(buttonGroup, "voipTabButton");
        hLayout_5->addWidget(voipTabButton);
        buttonGroupLayout->addLayout(hLayout_5);
        // Must follow addLayout: setAlignment looks the row up among the layout's items and
        // changes nothing if it is not there yet.
        buttonGroupLayout->setAlignment(hLayout_5, Qt::AlignTop);
        horizontalLayout_6->addWidget(buttonGroup);
        verticalLayout_3->addWidget(buttonWidget);

        stackedWidget_2 = Named(new QStackedWidget(widget), "stackedWidget_2");
        stackedWidget_2->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        // Stack pages are created without a parent; addWidget hands each one to the stack, which
        // then owns it. A page that is created but not added would stay a separate top-level
        // widget that nobody deletes.
        msgHistoryTab = Named(new KOVXU::MsgHistoryListWidget(), "msgHistoryTab");
        stackedWidget_2->addWidget(msgHistoryTab);
        fileTsTabOld = Named(new QWidget(), "fileTsTabOld");
        verticalLayout_7 = Layout<QVBoxLayout>(fileTsTabOld, "verticalLayout_7");
        verticalLayout_7->setSpacing(0);
        verticalLayout_7->setContentsMargins(0, 0, 0, 31);
        fileTsTab = Named(new KOVXU::FileTsWidget(fileTsTabOld), "fileTsTab");
        verticalLayout_7->addWidget(fileTsTab);
        stackedWidget_2->addWidget(fileTsTabOld);
        Videotab1 = Named(new QWidget(), "Videotab1");
        verticalLayout_8 = Layout<QVBoxLayout>(Videotab1, "verticalLayout_8");
        verticalLayout_8->setSpacing(0);
        verticalLayout_8->setContentsMargins(0, 0, 0, 0);
        verticalLayout_6 = new QVBoxLayout();
        verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
        Videotab = Named(new KOVXU::VideoWidget(Videotab1), "Videotab");
        verticalLayout_6->addWidget(Videotab);
        // Takes up spare height below the video widget. Its 40 pixels are only a preferred height:
        // an Expanding spacer can shrink to 0 when the page is low.
        verticalLayout_6->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        verticalLayout_8->addLayout(verticalLayout_6);
        stackedWidget_2->addWidget(Videotab1);

        VoipTab = Named(new QWidget(), "VoipTab");
        horizontalLayout_22 = Layout<QHBoxLayout>(VoipTab, "horizontalLayout_22");
        horizontalLayout_22->addItem(HSpacer(60));
        verticalLayout_4 = new QVBoxLayout();
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setSpacing(3);
        horizontalLayout_2 = Row("horizontalLayout_2");
        // Widgets of this page get VoipTab as parent explicitly, because the rows they go into
        // belong to no widget until the addLayout calls further down.
        pFrameWidget_1 = HeadCard(VoipTab, "pFrameWidget_1");
        horizontalLayout_23 = Layout<QHBoxLayout>(pFrameWidget_1, "horizontalLayout_23");
        headLabe_1 = HeadLabel(pFrameWidget_1, "headLabe_1");
        horizontalLayout_23->addWidget(headLabe_1);
        horizontalLayout_2->addItem(HSpacer(40));
        horizontalLayout_2->addWidget(pFrameWidget_1);
        horizontalLayout_2->addItem(HSpacer(40));
        verticalLayout_4->addLayout(horizontalLayout_2);
        horizontalLayout_3 = Row("horizontalLayout_3");
        horizontalLayout_3->setSpacing(0);
        vLayout0_0 = new QVBoxLayout();
        vLayout0_0->setObjectName(QStringLiteral("vLayout0_0"));
        {
            // Changes the top margin alone: the other three are read first and written back as
            // they were, since setContentsMargins can only set all four together.
            int l = 0, t = 0, r = 0, b = 0;
            vLayout0_0->getContentsMargins(&l, &t, &r, &b);
            vLayout0_0->setContentsMargins(l, 0, r, b);
        }
        nameLabel_1 = NameLabel(VoipTab, "nameLabel_1");
        vLayout0_0->addWidget(nameLabel_1);
        idLabel_1 = IdLabel(VoipTab, "idLabel_1");
        vLayout0_0->addWidget(idLabel_1);
        // A width of 0 does not make the spacer useless: it still expands, so the pair on both
        // sides shares spare width evenly and keeps the name and id centred.
        horizontalLayout_3->addItem(HSpacer(0));
        horizontalLayout_3->addLayout(vLayout0_0);
        horizontalLayout_3->addItem(HSpacer(0));
        verticalLayout_4->addLayout(horizontalLayout_3);
        horizontalLayout_5 = Row("horizontalLayout_5");
        voipcallwidget = Named(new KOVXU::VoipCallDlg(VoipTab), "voipcallwidget");
        voipcallwidget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        voipcallwidget->setMinimumSize(0, 30);
        horizontalLayout_5->addItem(HSpacer(40));
        horizontalLayout_5->addWidget(voipcallwidget);
        horizontalLayout_5->addItem(HSpacer(40));
        verticalLayout_4->addLayout(horizontalLayout_5);
        // This spacer and the one at the end of the column absorb the page's spare height. The
        // upper party and the call panel therefore stay together at the top, with a flexible gap
        // before the lower party.
        verticalLayout_4->addItem(new QSpacerItem(17, 13, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_7 = Row("horizontalLayout_7");
        pFrameWidget_2 = HeadCard(VoipTab, "pFrameWidget_2");
        horizontalLayout_24 = Layout<QHBoxLayout>(pFrameWidget_2, "horizontalLayout_24");
        headLabe_2 = HeadLabel(pFrameWidget_2, "headLabe_2");
        horizontalLayout_24->addWidget(headLabe_2);
        horizontalLayout_7->addItem(HSpacer(40));
        horizontalLayout_7->addWidget(pFrameWidget_2);
        horizontalLayout_7->addItem(HSpacer(40));
        verticalLayout_4->addLayout(horizontalLayout_7);
        horizontalLayout_21 = Row("horizontalLayout_21");
        horizontalLayout_21->setSpacing(0);
        vLayout1_1 = new QVBoxLayout();
        vLayout1_1->setObjectName(QStringLiteral("vLayout1_1"));
        nameLabel_2 = NameLabel(VoipTab, "nameLabel_2");
        vLayout1_1->addWidget(nameLabel_2);
        idLabel_2 = IdLabel(VoipTab, "idLabel_2");
        vLayout1_1->addWidget(idLabel_2);
        horizontalLayout_21->addItem(HSpacer(0));
        horizontalLayout_21->addLayout(vLayout1_1);
        horizontalLayout_21->addItem(HSpacer(0));
        verticalLayout_4->addLayout(horizontalLayout_21);
        verticalLayout_4->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_22->addLayout(verticalLayout_4);
        horizontalLayout_22->addItem(HSpacer(59));
        stackedWidget_2->addWidget(VoipTab);

        verticalLayout_3->addWidget(stackedWidget_2);
        verticalLayout_2->addWidget(widget);
        horizontalLayout->addWidget(msgRightWidget);
        horizontalLayout_4->addWidget(backgroundWidget);

        // Has to come after all widgets exist, because it writes to the buttons and labels through
        // the members.
        retranslateUi(KovChatDlg);
        // Index 3 is the voice page, the last of the four added. The call works only after the
        // pages are in, as QStackedWidget ignores an index it does not have, and a page inserted
        // earlier would shift the number. It checks no button.
        stackedWidget_2->setCurrentIndex(3);
        // Looks for slots named on_<object name>_<signal> on the passed widget itself and matches
        // them with its descendants. It therefore runs last, when every child is named and
        // attached; renaming an object would silently drop such a connection.
        QMetaObject::connectSlotsByName(KovChatDlg);
    }

    // Not only a language switch: besides the button texts it empties the name, id and head
    // labels. Calling it again on a live window wipes what was shown there, so those labels must
    // be filled again afterwards.
    void retranslateUi(QWidget* KovChatDlg)
    {
        KovChatDlg->setWindowTitle(Tr("Form"));
        pushButton_msgHistory->setText(Tr("消息记录"));
        pushButton_fileTs->setText(Tr("传送文件"));
        pushButtonVideo->setText(Tr("视频"));
        voipTabButton->setText(Tr("语音"));
        // The casts give all six entries the type QLabel*; a braced list that mixes HeadFrame* and
        // QLabel* has no common element type and does not compile. QLabel::setText also discards a
        // pixmap the label holds.
        for (QLabel* label : {static_cast<QLabel*>(headLabe_1), nameLabel_1, idLabel_1,
                              static_cast<QLabel*>(headLabe_2), nameLabel_2, idLabel_2})
            label->setText(QString());
    }

private:
    // The context "KovChatDlg" must equal the one in the translation files. Without a matching
    // entry translate returns the source text, so the literals here double as the default language
    // and have to be stored as UTF-8.
    static QString Tr(const char* text) { return QCoreApplication::translate("KovChatDlg", text); }
    // Returns the same pointer with its exact type, so creating, naming and assigning fit in one
    // expression. Names must be Latin-1; connectSlotsByName and the labels' style sheets depend on
    // them.
    template <typename T>
    static T* Named(T* object, const char* name)
    {
        object->setObjectName(QString::fromLatin1(name));
        return object;
    }
    template <typename T>
    static T* Layout(QWidget* owner, const char* name)
    {
        // Passing the owner to the constructor installs the layout as that widget's main layout,
        // so use this once per widget; nested layouts are created without an owner instead.
        return Named(new T(owner), name);
    }
    // The row has no parent until addLayout adopts it, and it would leak if it were never added.
    static QHBoxLayout* Row(const char* name) { return Named(new QHBoxLayout(), name); }
    static QSpacerItem* HSpacer(int width)
    {
        // Width is a preference that can grow or shrink to 0, but the vertical Minimum policy
        // keeps 20 pixels as a lower bound, so each row with such a spacer is at least that high.
        return new QSpacerItem(width, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    }
    static KOVXU::XPushButton* TabButton(QWidget* group, const char* name)
    {
        auto* button = Named(new KOVXU::XPushButton(group), name);
        // A button that is not checkable cannot stay pressed, and the row could not show which
        // page is open.
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return button;
    }
    static QWidget* HeadCard(QWidget* parent, const char* name)
    {
        QWidget* card = Named(new QWidget(parent), name);
        card->setMinimumSize(119, 119);
        // Minimum equal to maximum pins the card at 119 x 119 whatever the policy and stretch
        // below allow. The 100 x 100 head inside leaves 119 - 100 = 19 pixels in each direction
        // for the border.
        card->setMaximumSize(119, 119);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHorizontalStretch(119);
        policy.setVerticalStretch(119);
        card->setSizePolicy(policy);
        card->setStyleSheet(QString());
        return card;
    }
    static HeadFrame* HeadLabel(QWidget* parent, const char* name)
    {
        HeadFrame* head = Named(new HeadFrame(parent), name);
        head->setMinimumSize(100, 100);
        head->setMaximumSize(100, 100);
        head->setCursor(Qt::PointingHandCursor);
        return head;
    }
    static QLabel* NameLabel(QWidget* parent, const char* name)
    {
        QLabel* label = Named(new QLabel(parent), name);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        label->setMaximumSize(16777215, 16777215);
        QFont font;
        font.setPointSize(9);
        font.setBold(false);
        font.setWeight(50);
        label->setFont(font);
        // The rule selects by object name, for example "#nameLabel_1" for the first label, so it
        // stops matching if the label is renamed later.
        label->setStyleSheet(QStringLiteral("#%1\n{\ncolor:#555555;\n}").arg(QString::fromLatin1(name)));
        label->setAlignment(Qt::AlignCenter);
        // Long names break onto further lines instead of widening the page; the id label does not
        // wrap.
        label->setWordWrap(true);
        // A nickname is the peer's own text: shown literally, never as markup.
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    static QLabel* IdLabel(QWidget* parent, const char* name)
    {
        QLabel* label = Named(new QLabel(parent), name);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        label->setStyleSheet(QStringLiteral("#%1\n{\ncolor:#555555;\n}").arg(QString::fromLatin1(name)));
        label->setAlignment(Qt::AlignCenter);
        // QLabel by default guesses from the content whether a text is markup; the fixed format
        // shows the id character by character.
        label->setTextFormat(Qt::PlainText);
        return label;
    }
};

namespace Ui {
// Adds nothing of its own; the namespace lets a window class also be called KovChatDlg without a
// clash.
class KovChatDlg : public Ui_KovChatDlg
{
};
}  // namespace Ui
