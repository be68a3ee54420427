// Form of a comment line: the commenter's underlined name and the time on the first row, the
// comment text below.
#pragma once

#include "client/UI/Widget/ClickLabel.h"
#include "client/UI/Widget/TextLabel.h"

#include <QtCore/QMetaObject>
#include <QtGui/QFont>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

class Ui_FeedCommentItem
{
public:
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout;
    KOVXU::ClickLabel* labelName;
    QLabel* labelTime;
    TextLabel* textBrowser;

    void setupUi(QWidget* FeedCommentItem)
    {
        if (FeedCommentItem->objectName().isEmpty())
            FeedCommentItem->setObjectName(QString::fromUtf8("FeedCommentItem"));
        FeedCommentItem->resize(252, 65);
        FeedCommentItem->setWindowTitle(QString::fromUtf8("Form"));
        verticalLayout = new QVBoxLayout(FeedCommentItem);
        verticalLayout->setSpacing(0);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setContentsMargins(15, 6, 10, 3);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        labelName = new KOVXU::ClickLabel(FeedCommentItem);
        labelName->setObjectName(QString::fromUtf8("labelName"));
        QFont font;
        font.setUnderline(true);
        labelName->setFont(font);
        labelName->setCursor(QCursor(Qt::PointingHandCursor));
        labelName->setTextFormat(Qt::PlainText);
        labelName->setText(QString::fromUtf8("TextLabel"));
        horizontalLayout->addWidget(labelName);
        labelTime = new QLabel(FeedCommentItem);
        labelTime->setObjectName(QString::fromUtf8("labelTime"));
        labelTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labelTime->setText(QString::fromUtf8("TextLabel"));
        horizontalLayout->addWidget(labelTime);
        verticalLayout->addLayout(horizontalLayout);
        textBrowser = new TextLabel(FeedCommentItem);
        textBrowser->setObjectName(QString::fromUtf8("textBrowser"));
        textBrowser->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        textBrowser->setMinimumSize(QSize(1, 1));
        textBrowser->setContextMenuPolicy(Qt::NoContextMenu);
        textBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        textBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalLayout->addWidget(textBrowser);

        QMetaObject::connectSlotsByName(FeedCommentItem);
    }
};

namespace Ui {
class FeedCommentItem : public Ui_FeedCommentItem
{
};
}  // namespace Ui
