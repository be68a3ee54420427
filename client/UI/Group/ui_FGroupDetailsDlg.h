// The form of the group details window: the picture and the page buttons on the left, five pages
// (information, members, the own card, settings, notices) and the OK / cancel / apply bar.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Widget/MsgNoticeListWidget/MsgNoticeListWidget.h"
#include "client/UI/Widget/WLineEdit.h"
#include "client/UI/Widget/XPlainTextEdit.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace Ui {

// Creates the whole widget tree of the window in setupUi, top to bottom and page by page, and
// keeps plain pointers to the parts that other code fills or reads. Small static helpers create,
// name and lay out one widget or row each, so that the page code reads as a list of its contents.
// The widgets belong to the form through Qt parentage and nothing is deleted here. The pointers
// are unset until setupUi runs, and retranslateUi, its last step, needs all of them. The form
// makes no signal connections of its own.
class FGroupDetailsDlg
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* widget;
    QHBoxLayout* horizontalLayout_2;
    QWidget* FGLeftWidget;
    QWidget* leftTopwidget_1;
    QLabel* FGroupHeadLabel;
    QPushButton* alterFGroupHeadPicButton;
    // The page buttons stand in the order of the stack's pages: pushButton goes with page (index
    // 0), pushButton_2 with page_2 (index 1), and so on to pushButton_5 with page_5 (index 4).
    Q3ButtonGroup* leftButtonGroup;
    QPushButton* pushButton;
    QPushButton* pushButton_2;
    QPushButton* pushButton_3;
    QPushButton* pushButton_4;
    QPushButton* pushButton_5;
    QWidget* leftTopwidget_2;
    QStackedWidget* stackedWidget;
    QWidget* page;
    // The numbers do not follow the order on the page: label_4 captions the last row, the
    // description, below label_5 and label_6.
    QLabel *label, *FGroupIDLabel, *label_2, *FGroupCreatorLabel, *label_3, *label_5, *label_6, *label_4;
    ::WLineEdit* FGroupNameLineEdit;
    QComboBox* byTypeComboBox;
    ::WLineEdit* FgroupLabelLineEdit;
    KOVXU::XPlainTextEdit* FGrpBriefPlainTextEdit;
    QWidget* page_2;
    QTreeWidget* treeWidget;
    Q3ButtonGroup* bottonFunctionButtonGroup;
    QToolButton *btAddMember, *btDeleteMember, *bTransferGroup;
    QWidget *page_3, *widget_2;
    QLabel* label_8;
    ::WLineEdit* lineEdit;
    QWidget* page_4;
    QLabel *label_9, *label_10;
    QFrame *line, *line_2;
    // buttonGroup holds the two join choices, buttonGroup_2 the five message settings.
    Q3ButtonGroup *buttonGroup, *buttonGroup_2;
    // radioButton and radioButton_2 are the join choices, radioButton_4 to radioButton_8 the
    // message settings; there is no radioButton_3.
    QRadioButton *radioButton, *radioButton_2, *radioButton_4, *radioButton_5, *radioButton_6, *radioButton_7,
        *radioButton_8;
    QWidget *page_5, *historyGroupShow;
    QLabel* label_11;
    QPushButton* pushButtonSendNotice;
    KOVXU::MsgNoticeListWidget* historyGroupNotice;
    QWidget* dialogBottomWidget;
    Q3ButtonGroup* dialogBottomButtonGroup;
    QPushButton *pushButtonOk, *pushButtonCancel, *pushButtonApply;

    // Call once on a form that has no layout yet, because Column installs a layout on it. The
    // object name is set in any case, replacing one the caller gave.
    void setupUi(QWidget* form)
    {
        form->setObjectName(QStringLiteral("FGroupDetailsDlg"));
        form->resize(574, 476);
        // No margins and no spacing: of the initial height of 476, the button bar takes its fixed
        // 34 and `widget` gets the remaining 442.
        verticalLayout = Column(form, "verticalLayout", 0, {0, 0, 0, 0});
        widget = Named(new QWidget(form), "widget");
        horizontalLayout_2 = new QHBoxLayout(widget);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
        verticalLayout->addWidget(widget);

        // The left column: the picture, its button, the page buttons.
        FGLeftWidget = Named(new QWidget(widget), "FGLeftWidget");
        // 120 is the 100-pixel picture plus the left and right margins of 10 in leftTopwidget_1; a
        // change to one of these needs the others changed too.
        FGLeftWidget->setFixedWidth(120);
        QVBoxLayout* left = Column(FGLeftWidget, "verticalLayout_4", 0, {0, 0, 0, 0});
        leftTopwidget_1 = Named(new QWidget(FGLeftWidget), "leftTopwidget_1");
        QVBoxLayout* top = Column(leftTopwidget_1, "verticalLayout_17", 6, {10, 10, 10, 14});
        auto* head = new QVBoxLayout();
        head->setObjectName(QStringLiteral("headVerticalLayout"));
        head->setSpacing(6);
        FGroupHeadLabel = Named(new QLabel(leftTopwidget_1), "FGroupHeadLabel");
        FGroupHeadLabel->setFixedSize(100, 100);
        head->addWidget(FGroupHeadLabel, 0, Qt::AlignTop | Qt::AlignHCenter);
        auto* change = new QHBoxLayout();
        change->setObjectName(QStringLiteral("horizontalLayout_7"));
        // The stretches on both sides keep the button centred under the picture.
        change->addStretch();
        alterFGroupHeadPicButton = Named(new QPushButton(leftTopwidget_1), "alterFGroupHeadPicButton");
        alterFGroupHeadPicButton->setCursor(Qt::PointingHandCursor);
        change->addWidget(alterFGroupHeadPicButton);
        change->addStretch();
        head->addLayout(change);
        top->addLayout(head);
        left->addWidget(leftTopwidget_1);
        leftButtonGroup = Named(new Q3ButtonGroup(FGLeftWidget), "leftButtonGroup");
        leftButtonGroup->setFlat(true);
        leftButtonGroup->setExclusive(true);
        QVBoxLayout* pages = Column(leftButtonGroup, "verticalLayout_2", 0, {0, 0, 0, 0});
        // Addresses of the members, so that the loop can store each new button in its own field.
        // Both arrays are read with the same index and the loop count is a literal 5, so another
        // page button needs an entry in both arrays, a new count and a page at the same position
        // in the stack.
        QPushButton** buttons[] = {&pushButton, &pushButton_2, &pushButton_3, &pushButton_4, &pushButton_5};
        const char* names[] = {"pushButton", "pushButton_2", "pushButton_3", "pushButton_4", "pushButton_5"};
        for (int i = 0; i < 5; ++i) {
            *buttons[i] = Named(new QPushButton(leftButtonGroup), names[i]);
            (*buttons[i])->setCheckable(true);
            (*buttons[i])->setMinimumHeight(36);
            // Five buttons of at least 36 pixels without spacing make a block at least 180 high.
            pages->addWidget(*buttons[i]);
        }
        // Matches the stack, which shows its first page once that is added, so button and page
        // agree when the form opens.
        pushButton->setChecked(true);
        left->addWidget(leftButtonGroup);
        leftTopwidget_2 = Named(new QWidget(FGLeftWidget), "leftTopwidget_2");
        // The only part of the column with a stretch factor: it takes the spare height and keeps
        // the picture and buttons at the top.
        left->addWidget(leftTopwidget_2, 1);
        horizontalLayout_2->addWidget(FGLeftWidget);

        stackedWidget = Named(new QStackedWidget(widget), "stackedWidget");
        // The stretch gives the pages the width that the fixed left column leaves, 574 - 120 = 454
        // at the initial size.
        horizontalLayout_2->addWidget(stackedWidget, 1);

        // Information.
        page = Named(new QWidget(), "page");
        // Margins are given as left, top, right, bottom, here and in the other Column calls.
        QVBoxLayout* info = Column(page, "verticalLayout_5", 15, {30, 30, 70, 51});
        label = Label(page, "label");
        FGroupIDLabel = Label(page, "FGroupIDLabel");
        Row(info, label, FGroupIDLabel);
        label_2 = Label(page, "label_2");
        FGroupCreatorLabel = Label(page, "FGroupCreatorLabel");
        Row(info, label_2, FGroupCreatorLabel);
        label_3 = Label(page, "label_3");
        // The last argument is the input limit that Edit hands to setMaxLength: 20 for the name,
        // 120 for the group's labels below.
        FGroupNameLineEdit = Edit(page, "FGroupNameLineEdit", 20);
        FGroupNameLineEdit->setFixedSize(133, 24);
        Row(info, label_3, FGroupNameLineEdit);
        label_5 = Label(page, "label_5");
        byTypeComboBox = Named(new QComboBox(page), "byTypeComboBox");
        byTypeComboBox->setFixedSize(133, 24);
        // Replaces the popup's default view with a plain QListView, which follows item rules of a
        // style sheet; the combo box takes ownership of it.
        byTypeComboBox->setView(new QListView(byTypeComboBox));
        Row(info, label_5, byTypeComboBox);
        label_6 = Label(page, "label_6");
        FgroupLabelLineEdit = Edit(page, "FgroupLabelLineEdit", 120);
        FgroupLabelLineEdit->setFixedHeight(24);
        Row(info, label_6, FgroupLabelLineEdit);
        label_4 = Label(page, "label_4");
        FGrpBriefPlainTextEdit = Named(new KOVXU::XPlainTextEdit(page), "FGrpBriefPlainTextEdit");
        FGrpBriefPlainTextEdit->setFixedHeight(60);
        // Leaves right clicks to the parent widget instead of showing the edit's own menu; Edit
        // does the same for the line edits.
        FGrpBriefPlainTextEdit->setContextMenuPolicy(Qt::NoContextMenu);
        // Both scroll bars stay hidden, so text beyond the fixed 60 pixels is reached by moving
        // the cursor or scrolling.
        FGrpBriefPlainTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FGrpBriefPlainTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Row(info, label_4, FGrpBriefPlainTextEdit);
        // Takes the height left over, so the rows keep to the top instead of spreading over the
        // page.
        info->addStretch();
        // The page was created without a parent and gets one here. The order of the addWidget
        // calls fixes the page indexes 0 to 4, so moving a page also means moving its button on
        // the left.
        stackedWidget->addWidget(page);

        // Members.
        page_2 = Named(new QWidget(), "page_2");
        QVBoxLayout* members = Column(page_2, "verticalLayout_6", 6, {9, 9, 9, 9});
        treeWidget = Named(new QTreeWidget(page_2), "treeWidget");
        // Has to agree with the four header labels that retranslateUi sets.
        treeWidget->setColumnCount(4);
        members->addWidget(treeWidget);
        bottonFunctionButtonGroup = Named(new Q3ButtonGroup(page_2), "bottonFunctionButtonGroup");
        bottonFunctionButtonGroup->setFixedHeight(30);
        auto* functions = new QHBoxLayout(bottonFunctionButtonGroup);
        functions->setContentsMargins(0, 0, 0, 0);
        btAddMember = Tool(bottonFunctionButtonGroup, "btAddMember", ":/Icon/Skins_1/Icon/Chat_Menu_Add.png");
        btDeleteMember =
            Tool(bottonFunctionButtonGroup, "btDeleteMember", ":/Icon/Skins_1/Icon/Chat_Menu_Remove.png");
        bTransferGroup =
            Tool(bottonFunctionButtonGroup, "bTransferGroup", ":/Icon/Skins_1/Icon/TransferGroupDlg.png");
        // The order in the list is the order on screen, from left to right.
        for (QToolButton* tool : {btAddMember, btDeleteMember, bTransferGroup})
            functions->addWidget(tool);
        functions->addStretch();
        members->addWidget(bottonFunctionButtonGroup);
        stackedWidget->addWidget(page_2);

        // The own card.
        page_3 = Named(new QWidget(), "page_3");
        QVBoxLayout* card = Column(page_3, "verticalLayout_7", 0, {30, 30, 30, 30});
        widget_2 = Named(new QWidget(page_3), "widget_2");
        auto* cardRow = new QHBoxLayout(widget_2);
        // No margins of its own: the label and the 260-pixel edit just fit the page's width.
        cardRow->setContentsMargins(0, 0, 0, 0);
        label_8 = Label(widget_2, "label_8");
        lineEdit = Edit(widget_2, "lineEdit", 20);
        // At the initial size the page is 454 wide; less the two margins of 30 that leaves 394,
        // and less this edit 134 for the label and the gap. A longer caption or a wider edit needs
        // a wider form.
        lineEdit->setFixedWidth(260);
        cardRow->addWidget(label_8);
        cardRow->addWidget(lineEdit);
        cardRow->addStretch();
        card->addWidget(widget_2);
        card->addStretch();
        stackedWidget->addWidget(page_3);

        // Settings.
        page_4 = Named(new QWidget(), "page_4");
        QVBoxLayout* settings = Column(page_4, "verticalLayout_8", 6, {30, 20, 30, 20});
        label_9 = Label(page_4, "label_9");
        line = Line(page_4, "line");
        buttonGroup = Named(new Q3ButtonGroup(page_4), "buttonGroup");
        // Join choice and message setting are separate groups with separate parents, so a choice
        // in one does not clear the choice in the other. No radio button is checked here; the
        // current values have to be set after setupUi.
        buttonGroup->setExclusive(true);
        QVBoxLayout* join = Column(buttonGroup, "verticalLayout_10", 4, {10, 0, 0, 0});
        radioButton = Radio(buttonGroup, join, "radioButton");
        radioButton_2 = Radio(buttonGroup, join, "radioButton_2");
        settings->addWidget(label_9);
        settings->addWidget(line);
        settings->addWidget(buttonGroup);
        label_10 = Label(page_4, "label_10");
        line_2 = Line(page_4, "line_2");
        buttonGroup_2 = Named(new Q3ButtonGroup(page_4), "buttonGroup_2");
        buttonGroup_2->setExclusive(true);
        QVBoxLayout* policy = Column(buttonGroup_2, "verticalLayout_11", 4, {10, 0, 0, 0});
        // From here to radioButton_8 the settings run from popping messages up to blocking them,
        // the same five texts in the same order as the checkable actions in the chat-bar list's
        // form.
        radioButton_4 = Radio(buttonGroup_2, policy, "radioButton_4");
        radioButton_5 = Radio(buttonGroup_2, policy, "radioButton_5");
        radioButton_6 = Radio(buttonGroup_2, policy, "radioButton_6");
        radioButton_7 = Radio(buttonGroup_2, policy, "radioButton_7");
        radioButton_8 = Radio(buttonGroup_2, policy, "radioButton_8");
        settings->addWidget(label_10);
        settings->addWidget(line_2);
        settings->addWidget(buttonGroup_2);
        settings->addStretch();
        stackedWidget->addWidget(page_4);

        // Notices.
        page_5 = Named(new QWidget(), "page_5");
        QVBoxLayout* notices = Column(page_5, "verticalLayout_9", 0, {0, 0, 0, 0});
        historyGroupShow = Named(new QWidget(page_5), "historyGroupShow");
        historyGroupShow->setFixedHeight(30);
        auto* header = new QHBoxLayout(historyGroupShow);
        header->setObjectName(QStringLiteral("horizontalLayout_16"));
        header->setSpacing(0);
        header->setContentsMargins(9, 0, 9, 0);
        label_11 = Label(historyGroupShow, "label_11");
        pushButtonSendNotice = Named(new QPushButton(historyGroupShow), "pushButtonSendNotice");
        header->addWidget(label_11);
        header->addStretch();
        header->addWidget(pushButtonSendNotice);
        notices->addWidget(historyGroupShow);
        historyGroupNotice = Named(new KOVXU::MsgNoticeListWidget(page_5), "historyGroupNotice");
        // The stretch lets the notices fill the page below the header, whose height is fixed at
        // 30.
        notices->addWidget(historyGroupNotice, 1);
        stackedWidget->addWidget(page_5);

        // The button bar.
        dialogBottomWidget = Named(new QWidget(form), "dialogBottomWidget");
        dialogBottomWidget->setFixedHeight(34);
        auto* bottom = new QHBoxLayout(dialogBottomWidget);
        // -1 keeps the style's default margin at the left and right. Above and below, 4 pixels
        // each leave 34 - 8 = 26 for the buttons.
        bottom->setContentsMargins(-1, 4, -1, 4);
        // Comes before the button group and so pushes it to the right edge.
        bottom->addStretch();
        dialogBottomButtonGroup = Named(new Q3ButtonGroup(dialogBottomWidget), "dialogBottomButtonGroup");
        auto* bar = new QHBoxLayout(dialogBottomButtonGroup);
        bar->setSpacing(6);
        bar->setContentsMargins(0, 0, 0, 0);
        pushButtonOk = Named(new QPushButton(dialogBottomButtonGroup), "pushButtonOk");
        pushButtonCancel = Named(new QPushButton(dialogBottomButtonGroup), "pushButtonCancel");
        pushButtonApply = Named(new QPushButton(dialogBottomButtonGroup), "pushButtonApply");
        for (QPushButton* b : {pushButtonOk, pushButtonCancel, pushButtonApply})
            bar->addWidget(b);
        bottom->addWidget(dialogBottomButtonGroup);
        // Added after `widget`, which puts the bar at the bottom of the form.
        verticalLayout->addWidget(dialogBottomWidget);
        // Must stay last: it writes through the pointers set above, with no null checks.
        retranslateUi(form);
    }

    // Sets the captions, and also fills the category box and the header of the member list, which
    // setupUi leaves empty.
    void retranslateUi(QWidget* form)
    {
        form->setWindowTitle(QStringLiteral("FGroupDetailsDlg"));
        alterFGroupHeadPicButton->setText(T("更换图标"));
        alterFGroupHeadPicButton->setToolTip(T("更换群头像"));
        pushButton->setText(T("群资料"));
        pushButton_2->setText(T("群成员"));
        pushButton_3->setText(T("群名片"));
        pushButton_4->setText(T("群设置"));
        pushButton_5->setText(T("群公告"));
        label->setText(T("群帐号："));
        label_2->setText(T("创建人："));
        label_3->setText(T("群名称："));
        label_5->setText(T("群分类："));
        label_6->setText(T("群标签："));
        label_4->setText(T("群简介："));
        // The 21 entries are appended in this order, so 购物 has index 0 and 其他 index 20; inserting
        // one in the middle shifts the index of each entry after it.
        for (const char* category :
             {"购物",     "追星一族", "影视音乐", "游戏",   "安居置业",  "车行天下", "旅游",
              "生活休闲", "体育联盟", "商业金融", "动漫",   "考试/培训", "原创空间", "技术联盟",
              "读书会",   "老乡会",   "同城",     "校友录", "企业录",    "健康时尚", "其他"})
            byTypeComboBox->addItem(T(category));
        // The first item added to an empty combo box becomes the current one. Resetting to -1
        // after the loop leaves the box without a selection until a category is set; before the
        // loop it would have no effect.
        byTypeComboBox->setCurrentIndex(-1);
        treeWidget->setHeaderLabels({T("管理员"), T("头像"), T("帐号"), T("姓名")});
        btAddMember->setText(T("添加群成员"));
        btDeleteMember->setText(T("删除群成员"));
        bTransferGroup->setText(T("转让并退出"));
        label_8->setText(T("群内备注名："));
        label_9->setText(T("身份验证："));
        radioButton->setText(T("允许任何人加入该群"));
        radioButton_2->setText(T("需要身份验证才能加入该群"));
        label_10->setText(T("群消息设置："));
        radioButton_4->setText(T("自动弹出消息"));
        radioButton_5->setText(T("接收并提示消息"));
        radioButton_6->setText(T("接收不提示消息"));
        radioButton_7->setText(T("不提示消息只显示数目"));
        radioButton_8->setText(T("完全阻止消息"));
        label_11->setText(T("群公告："));
        pushButtonSendNotice->setText(T("发布群公告"));
        pushButtonOk->setText(T("确定"));
        pushButtonCancel->setText(T("取消"));
        pushButtonApply->setText(T("应用"));
    }

private:
    // Decodes the literal as UTF-8 and looks up no translation, so the literals must reach the
    // program as UTF-8 bytes.
    static QString T(const char* text) { return QString::fromUtf8(text); }
    // Names the widget and returns the same pointer with its own type, so that creating, naming
    // and storing fit into one expression. The names are plain ASCII, which fromLatin1 takes
    // unchanged.
    template <typename W>
    static W* Named(W* w, const char* name)
    {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    // Passing `w` to the constructor installs the layout on it. A widget holds only one layout, so
    // this is called at most once for a widget.
    static QVBoxLayout* Column(QWidget* w, const char* name, int spacing, const QMargins& margins)
    {
        auto* column = new QVBoxLayout(w);
        column->setObjectName(QString::fromLatin1(name));
        column->setSpacing(spacing);
        column->setContentsMargins(margins);
        return column;
    }
    static QLabel* Label(QWidget* parent, const char* name) { return Named(new QLabel(parent), name); }
    // Puts caption and field side by side at the left, with the stretch taking spare width. The
    // row layout has no parent until addLayout gives it to the column.
    static void Row(QVBoxLayout* column, QWidget* label, QWidget* field)
    {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        row->addWidget(label);
        row->addWidget(field);
        row->addStretch();
        column->addLayout(row);
    }
    // `bytes` is passed on unchanged; how the length is counted is decided by WLineEdit's
    // setMaxLength.
    static ::WLineEdit* Edit(QWidget* parent, const char* name, int bytes)
    {
        auto* edit = Named(new ::WLineEdit(parent), name);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setMaxLength(bytes);
        return edit;
    }
    // Shows the icon with the caption beside it; the caption comes later from retranslateUi.
    // Auto-raise draws the frame only while the pointer is over the button.
    static QToolButton* Tool(QWidget* parent, const char* name, const char* icon)
    {
        auto* tool = Named(new QToolButton(parent), name);
        tool->setIcon(QIcon(QString::fromLatin1(icon)));
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tool->setAutoRaise(true);
        return tool;
    }
    static QFrame* Line(QWidget* parent, const char* name)
    {
        auto* line = Named(new QFrame(parent), name);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    // The button becomes a child of `group`, not only a member of its layout: QRadioButton
    // excludes its siblings under the same parent, so a wrong parent would join it to another set
    // of choices. `column` has to be the layout of that same group.
    static QRadioButton* Radio(QWidget* group, QVBoxLayout* column, const char* name)
    {
        auto* radio = Named(new QRadioButton(group), name);
        column->addWidget(radio);
        return radio;
    }
};

}  // namespace Ui
