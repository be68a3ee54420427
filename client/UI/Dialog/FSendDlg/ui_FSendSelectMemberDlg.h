// Form of the recipient picker: the friend tree on the left (with a search line), the add and
// delete buttons between the trees (ids 0 and 1 of selectButtonGroup), the picked list on the
// right, and the OK / Cancel row (ids 0 and 1 of dlgBottomButtonGroup).
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

class Ui_FSendSelectMemberDlg
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* backgroundWidget;
    QHBoxLayout* horizontalLayout_3;
    QWidget* leftWidget;
    QVBoxLayout* verticalLayout_2;
    QWidget* lineEditWidget;
    QHBoxLayout* horizontalLayout_4;
    QLineEdit* lineEdit;
    QTreeView* leftTreeView;
    QWidget* widget_4;
    QVBoxLayout* verticalLayout_5;
    Q3ButtonGroup* selectButtonGroup;
    QVBoxLayout* selectGroupLayout;
    QVBoxLayout* verticalLayout_4;
    QPushButton* pushButton_3;
    QPushButton* pushButton_4;
    QWidget* rightWidget;
    QVBoxLayout* verticalLayout_3;
    QTreeView* rightTreeView;
    QWidget* dialogBottomWidget;
    QHBoxLayout* horizontalLayout_2;
    Q3ButtonGroup* dlgBottomButtonGroup;
    QHBoxLayout* bottomGroupLayout;
    QHBoxLayout* horizontalLayout;
    QPushButton* pushButton_2;
    QPushButton* pushButton;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("FSendSelectMemberDlg"));
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        backgroundWidget = new QWidget(form);
        backgroundWidget->setObjectName(QStringLiteral("backgroundWidget"));
        horizontalLayout_3 = new QHBoxLayout(backgroundWidget);
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(0);
        horizontalLayout_3->setContentsMargins(22, 16, 22, 12);

        leftWidget = new QWidget(backgroundWidget);
        leftWidget->setObjectName(QStringLiteral("leftWidget"));
        verticalLayout_2 = new QVBoxLayout(leftWidget);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(12);
        verticalLayout_2->setContentsMargins(1, 1, 1, 1);
        lineEditWidget = new QWidget(leftWidget);
        lineEditWidget->setObjectName(QStringLiteral("lineEditWidget"));
        horizontalLayout_4 = new QHBoxLayout(lineEditWidget);
        horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
        horizontalLayout_4->setSpacing(0);
        horizontalLayout_4->setContentsMargins(6, 9, 6, 6);
        lineEdit = new QLineEdit(lineEditWidget);
        lineEdit->setObjectName(QStringLiteral("lineEdit"));
        lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
        horizontalLayout_4->addWidget(lineEdit);
        verticalLayout_2->addWidget(lineEditWidget);
        leftTreeView = Tree(leftWidget, "leftTreeView");
        verticalLayout_2->addWidget(leftTreeView);
        horizontalLayout_3->addWidget(leftWidget);

        widget_4 = new QWidget(backgroundWidget);
        widget_4->setObjectName(QStringLiteral("widget_4"));
        verticalLayout_5 = new QVBoxLayout(widget_4);
        verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
        verticalLayout_5->setSpacing(0);
        verticalLayout_5->setContentsMargins(0, 0, 0, 0);
        verticalLayout_5->addItem(new QSpacerItem(20, 152, QSizePolicy::Minimum, QSizePolicy::Expanding));
        selectButtonGroup = new Q3ButtonGroup(widget_4);
        selectButtonGroup->setObjectName(QStringLiteral("selectButtonGroup"));
        selectGroupLayout = new QVBoxLayout(selectButtonGroup);
        selectGroupLayout->setContentsMargins(6, 0, 6, 0);
        verticalLayout_4 = new QVBoxLayout();
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        pushButton_3 = new QPushButton(selectButtonGroup);
        pushButton_3->setObjectName(QStringLiteral("pushButton_3"));
        verticalLayout_4->addWidget(pushButton_3);
        pushButton_4 = new QPushButton(selectButtonGroup);
        pushButton_4->setObjectName(QStringLiteral("pushButton_4"));
        verticalLayout_4->addWidget(pushButton_4);
        selectGroupLayout->addLayout(verticalLayout_4);
        selectGroupLayout->setAlignment(verticalLayout_4, Qt::AlignTop);
        verticalLayout_5->addWidget(selectButtonGroup);
        verticalLayout_5->addItem(new QSpacerItem(20, 152, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_3->addWidget(widget_4);

        rightWidget = new QWidget(backgroundWidget);
        rightWidget->setObjectName(QStringLiteral("rightWidget"));
        rightWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        verticalLayout_3 = new QVBoxLayout(rightWidget);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(1, 1, 1, 1);
        rightTreeView = Tree(rightWidget, "rightTreeView");
        verticalLayout_3->addWidget(rightTreeView);
        horizontalLayout_3->addWidget(rightWidget);
        verticalLayout->addWidget(backgroundWidget);

        dialogBottomWidget = new QWidget(form);
        dialogBottomWidget->setObjectName(QStringLiteral("dialogBottomWidget"));
        horizontalLayout_2 = new QHBoxLayout(dialogBottomWidget);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(6);
        horizontalLayout_2->setContentsMargins(9, 4, 9, 4);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        dlgBottomButtonGroup = new Q3ButtonGroup(dialogBottomWidget);
        dlgBottomButtonGroup->setObjectName(QStringLiteral("dlgBottomButtonGroup"));
        bottomGroupLayout = new QHBoxLayout(dlgBottomButtonGroup);
        bottomGroupLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(8);
        pushButton_2 = new QPushButton(dlgBottomButtonGroup);
        pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
        pushButton_2->setMinimumSize(72, 24);
        horizontalLayout->addWidget(pushButton_2);
        pushButton = new QPushButton(dlgBottomButtonGroup);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setMinimumSize(72, 24);
        horizontalLayout->addWidget(pushButton);
        bottomGroupLayout->addLayout(horizontalLayout);
        horizontalLayout_2->addWidget(dlgBottomButtonGroup);
        verticalLayout->addWidget(dialogBottomWidget);

        pushButton_3->setText(QCoreApplication::translate("FSendSelectMemberDlg", "添加"));
        pushButton_4->setText(QCoreApplication::translate("FSendSelectMemberDlg", "删除"));
        pushButton_2->setText(QCoreApplication::translate("FSendSelectMemberDlg", "确定"));
        pushButton->setText(QCoreApplication::translate("FSendSelectMemberDlg", "取消"));
    }

private:
    static QTreeView* Tree(QWidget* parent, const char* name)
    {
        auto* tree = new QTreeView(parent);
        tree->setObjectName(QString::fromLatin1(name));
        tree->setContextMenuPolicy(Qt::NoContextMenu);
        tree->setFrameShape(QFrame::NoFrame);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->setIconSize(QSize(24, 24));
        tree->setIndentation(-1);
        tree->setExpandsOnDoubleClick(false);
        tree->header()->setVisible(false);
        return tree;
    }
};

namespace Ui {
class FSendSelectMemberDlg : public Ui_FSendSelectMemberDlg
{
};
}  // namespace Ui
