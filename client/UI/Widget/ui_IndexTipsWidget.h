// Form of the person card: head picture on the left, bold name with the account id in parentheses
// and the signature below them.
#pragma once

#include "client/UI/Widget/HeadFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QFont>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

// Keeps pointers to the card's widgets and layouts, valid from setupUi() until the card is
// deleted. Their Qt parents own them, so nothing is freed here.
class Ui_IndexTipsWidget
{
public:
    QHBoxLayout* horizontalLayout;
    QWidget* backgroundWidget;
    QHBoxLayout* horizontalLayout_2;
    HeadFrame* labelHeadPic;
    QVBoxLayout* verticalLayout_2;
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout_3;
    QLabel* labelName;
    QLabel* labelID;
    QTextEdit* labelAutograph;
    QSpacerItem* verticalSpacer;

    // To be called once on a card that has no layout yet. The inner layouts start without a parent
    // and get one through addLayout().
    void setupUi(QWidget* IndexTipsWidget)
    {
        if (IndexTipsWidget->objectName().isEmpty())
            IndexTipsWidget->setObjectName(QString::fromUtf8("IndexTipsWidget"));
        // The height fits the picture exactly: 120 less the two margins of 10 is 100. Of the
        // width, 338 - 20 - 100 - 7 = 211 pixels remain for the text column.
        IndexTipsWidget->resize(338, 120);
        horizontalLayout = new QHBoxLayout(IndexTipsWidget);
        horizontalLayout->setSpacing(0);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        backgroundWidget = new QWidget(IndexTipsWidget);
        backgroundWidget->setObjectName(QString::fromUtf8("backgroundWidget"));
        horizontalLayout_2 = new QHBoxLayout(backgroundWidget);
        horizontalLayout_2->setSpacing(7);
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        horizontalLayout_2->setContentsMargins(10, 10, 10, 10);
        labelHeadPic = new HeadFrame(backgroundWidget);
        labelHeadPic->setObjectName(QString::fromUtf8("labelHeadPic"));
        labelHeadPic->setFixedSize(QSize(100, 100));
        labelHeadPic->setAlignment(Qt::AlignCenter);
        horizontalLayout_2->addWidget(labelHeadPic);
        verticalLayout_2 = new QVBoxLayout();
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
        verticalLayout_2->setContentsMargins(0, 6, 0, 0);
        verticalLayout = new QVBoxLayout();
        verticalLayout->setSpacing(0);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setSpacing(0);
        horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
        horizontalLayout_3->setContentsMargins(3, 0, 0, 0);
        labelName = new QLabel(backgroundWidget);
        labelName->setObjectName(QString::fromUtf8("labelName"));
        QFont font;
        font.setBold(true);
        font.setWeight(75);
        labelName->setFont(font);
        // Without this a QLabel guesses the format, and a name containing markup would be rendered
        // instead of shown as typed.
        labelName->setTextFormat(Qt::PlainText);
        labelName->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
        horizontalLayout_3->addWidget(labelName);
        labelID = new QLabel(backgroundWidget);
        labelID->setObjectName(QString::fromUtf8("labelID"));
        // Takes the width the name does not need, which keeps the id directly behind the name.
        labelID->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
        horizontalLayout_3->addWidget(labelID);
        verticalLayout->addLayout(horizontalLayout_3);
        // A text edit serves as a label here because it wraps and clips long text inside its area.
        // The settings below take away focus, context menu, scroll bars and selection, so the user
        // cannot edit or scroll it.
        labelAutograph = new QTextEdit(backgroundWidget);
        labelAutograph->setObjectName(QString::fromUtf8("labelAutograph"));
        labelAutograph->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
        labelAutograph->setMinimumHeight(20);
        labelAutograph->setFocusPolicy(Qt::NoFocus);
        labelAutograph->setContextMenuPolicy(Qt::NoContextMenu);
        labelAutograph->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        labelAutograph->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        labelAutograph->setTextInteractionFlags(Qt::NoTextInteraction);
        verticalLayout->addWidget(labelAutograph);
        verticalLayout_2->addLayout(verticalLayout);
        // Expands like the text edit above it, so the two share the spare height.
        verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout_2->addItem(verticalSpacer);
        horizontalLayout_2->addLayout(verticalLayout_2);
        horizontalLayout->addWidget(backgroundWidget);

        // Needs the labels to exist, so it follows their creation; connecting by name comes after
        // that, once all children are named.
        retranslateUi(IndexTipsWidget);
        QMetaObject::connectSlotsByName(IndexTipsWidget);
    }

    // Besides setting the title this empties the name and the id. Calling it again on a filled
    // card, for example after a language change, means both must be set again; the signature is
    // left alone.
    void retranslateUi(QWidget* IndexTipsWidget)
    {
        IndexTipsWidget->setWindowTitle(QCoreApplication::translate("IndexTipsWidget", "IndexTipsWidget"));
        labelName->setText(QString());
        labelID->setText(QString());
    }
};

namespace Ui {
// Gives the form its usual name, Ui::IndexTipsWidget, apart from any widget class called the same.
class IndexTipsWidget : public Ui_IndexTipsWidget
{
};
}  // namespace Ui
