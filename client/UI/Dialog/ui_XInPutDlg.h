// Form of the one-line input dialog: an optional prompt above the line edit, a caption on its left,
// the warning line under it and the confirm / cancel strip.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Widget/WLineEdit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QWidget>

// Builds the widget tree of a one-line input dialog and sets its texts. setupUi creates the
// widgets and layouts, names them, then calls retranslateUi, which writes the title and button
// captions and blanks the three labels. The member pointers have no value until setupUi has run,
// so it must come before any use of them. The widgets are parented directly or indirectly to the
// dialog passed in, and Qt deletes them with it; this class deletes nothing itself.
class Ui_XInPutDlg
{
public:
    QVBoxLayout* verticalLayout_2;
    QWidget* widget;
    QVBoxLayout* verticalLayout;
    QGridLayout* gridLayout;
    QLabel* label_top;
    QLabel* labelN;
    WLineEdit* lineEdit;
    QLabel* labelWarring;
    QWidget* dialogBottomWidget;
    QHBoxLayout* horizontalLayout_2;
    Q3ButtonGroup* dlgBottomButtonGroup;
    QVBoxLayout* groupLayout;
    QHBoxLayout* horizontalLayout;
    QPushButton* pushButtonOk;
    QPushButton* pushButtonCancel;

    void setupUi(QWidget* XInPutDlg)
    {
        // A name the caller has already given the dialog is kept; the default one is set only when
        // there is none.
        if (XInPutDlg->objectName().isEmpty())
            XInPutDlg->setObjectName(QString::fromUtf8("XInPutDlg"));
        // This is the starting size, not a limit: the layouts still allow the dialog to grow.
        XInPutDlg->resize(265, 128);
        verticalLayout_2 = new QVBoxLayout(XInPutDlg);
        verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);

        widget = new QWidget(XInPutDlg);
        widget->setObjectName(QString::fromUtf8("widget"));
        // The vertical Expanding policy lets this upper area claim the spare height when the
        // dialog grows, ahead of the button strip below it.
        widget->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding));
        verticalLayout = new QVBoxLayout(widget);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setSpacing(1);
        // The side margins leave the grid 265 - 35 - 35 = 195 pixels at the starting width, shared
        // by the caption column and the edit column.
        verticalLayout->setContentsMargins(35, 0, 35, 9);
        // Made without a parent; addLayout further down hands it to verticalLayout, which then
        // owns it.
        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
        gridLayout->setSpacing(6);
        // Must follow setSpacing, which sets both directions: the rows stay 6 pixels apart while
        // the caption touches the edit. In the reverse order the columns would be 6 pixels apart
        // as well.
        gridLayout->setHorizontalSpacing(0);
        // This expanding spacer in row 0 and its twin in row 4 share the spare height, which keeps
        // rows 1 to 3 vertically centred between them.
        gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
        label_top = new QLabel(widget);
        label_top->setObjectName(QString::fromUtf8("label_top"));
        gridLayout->addWidget(label_top, 1, 1);
        labelN = new QLabel(widget);
        labelN->setObjectName(QString::fromUtf8("labelN"));
        gridLayout->addWidget(labelN, 2, 0);
        lineEdit = new WLineEdit(widget);
        lineEdit->setObjectName(QString::fromUtf8("lineEdit"));
        lineEdit->setMinimumSize(QSize(0, 23));
        // Together with the minimum above this fixes the height at 23 pixels; 16777215 is Qt's own
        // upper limit for a widget size, so the width stays free.
        lineEdit->setMaximumSize(QSize(16777215, 23));
        lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
        // The line edit accepts at most 20 characters; longer typed or pasted text is cut to that
        // length.
        lineEdit->setMaxLength(20);
        gridLayout->addWidget(lineEdit, 2, 1);
        labelWarring = new QLabel(widget);
        labelWarring->setObjectName(QString::fromUtf8("labelWarring"));
        gridLayout->addWidget(labelWarring, 3, 1);
        gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1);
        verticalLayout->addLayout(gridLayout);
        verticalLayout_2->addWidget(widget);

        dialogBottomWidget = new QWidget(XInPutDlg);
        dialogBottomWidget->setObjectName(QString::fromUtf8("dialogBottomWidget"));
        horizontalLayout_2 = new QHBoxLayout(dialogBottomWidget);
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(6);
        horizontalLayout_2->setContentsMargins(9, 4, 9, 4);
        // The spacer takes the free width on the left and so pushes the buttons to the right edge
        // of the strip.
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        dlgBottomButtonGroup = new Q3ButtonGroup(dialogBottomWidget);
        dlgBottomButtonGroup->setObjectName(QString::fromUtf8("dlgBottomButtonGroup"));
        dlgBottomButtonGroup->setFlat(true);
        groupLayout = new QVBoxLayout(dlgBottomButtonGroup);
        groupLayout->setSpacing(0);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        pushButtonOk = new QPushButton(dlgBottomButtonGroup);
        pushButtonOk->setObjectName(QString::fromUtf8("pushButtonOk"));
        pushButtonOk->setFixedSize(QSize(60, 23));
        horizontalLayout->addWidget(pushButtonOk);
        pushButtonCancel = new QPushButton(dlgBottomButtonGroup);
        pushButtonCancel->setObjectName(QString::fromUtf8("pushButtonCancel"));
        pushButtonCancel->setFixedSize(QSize(60, 23));
        horizontalLayout->addWidget(pushButtonCancel);
        groupLayout->addLayout(horizontalLayout);
        // Has to come after addLayout, because setAlignment only finds a layout that groupLayout
        // already holds.
        groupLayout->setAlignment(horizontalLayout, Qt::AlignTop);
        horizontalLayout_2->addWidget(dlgBottomButtonGroup);
        verticalLayout_2->addWidget(dialogBottomWidget);

        // Runs once the whole tree exists, since it dereferences the labels and both buttons.
        retranslateUi(XInPutDlg);
        // Matches slots of the dialog named on_<object name>_<signal> to the children by object
        // name, so renaming a widget above silently drops such a connection.
        QMetaObject::connectSlotsByName(XInPutDlg);
    }

    // Safe to repeat for a language change only if the caller puts its own texts back afterwards:
    // the title is reset and the prompt, caption and warning are emptied.
    void retranslateUi(QWidget* XInPutDlg)
    {
        XInPutDlg->setWindowTitle(QCoreApplication::translate("XInPutDlg", "XInPutDlg"));
        label_top->setText(QString());
        labelN->setText(QString());
        labelWarring->setText(QString());
        pushButtonOk->setText(QCoreApplication::translate("XInPutDlg", "确定"));
        pushButtonCancel->setText(QCoreApplication::translate("XInPutDlg", "取消"));
    }
};

namespace Ui {
// Adds nothing to the form; the namespace lets a dialog class use the same name without a clash.
class XInPutDlg : public Ui_XInPutDlg
{
};
}  // namespace Ui
