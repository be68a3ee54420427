// Form of a feed item: the head picture on the left; on the right the name with the delete button
// and the time, the feed's text browser, the indented browser of the reposted feed and the row of
// share, forward and comment buttons with their counters. The browser of the reposted feed and the
// delete button are made on first need (most feeds are neither reposts nor the user's own):
// makeFromBrowser and makeDeleteButton put them into their rows.
#pragma once

#include "client/UI/Widget/ClickLabel.h"
#include "client/UI/Widget/TextLabel.h"

#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtGui/QIcon>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

class Ui_BroadcastItem
{
public:
    QHBoxLayout* horizontalLayout_3;
    QVBoxLayout* verticalLayout;
    KOVXU::ClickLabel* labelHeadPicture;
    QLabel* label_2;
    QVBoxLayout* verticalLayout_2;
    QHBoxLayout* horizontalLayout_2;
    KOVXU::ClickLabel* labelName;
    QToolButton* toolButtonDelete;
    QLabel* labelTime;
    QVBoxLayout* verticalLayout_3;
    TextLabel* textBrowserContentEdit;
    QHBoxLayout* horizontalLayout_5;
    TextLabel* textBrowserFrom;
    QHBoxLayout* horizontalLayout;
    QLabel* label;
    QLabel* label_3;
    QToolButton* toolButtonShare;
    QHBoxLayout* horizontalLayout_4;
    QToolButton* toolButtonForward;
    QLabel* labelFoeardCont;
    QToolButton* toolButtonReplay;
    QLabel* labelReplyCont;

    static TextLabel* makeBrowser(QWidget* parent, const char* name)
    {
        auto* browser = new TextLabel(parent);
        browser->setObjectName(QString::fromUtf8(name));
        browser->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        browser->setMinimumSize(QSize(1, 1));
        browser->setContextMenuPolicy(Qt::NoContextMenu);
        browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return browser;
    }

    // One icon per resource path for all items: an icon made from a file reads the picture at once,
    // and a long feed list would read each button picture once per item.
    static QIcon sharedIcon(const char* path)
    {
        static QHash<QString, QIcon> icons;
        const QString file = QString::fromUtf8(path);
        auto it = icons.find(file);
        if (it == icons.end())
            it = icons.insert(file, QIcon(file));
        return it.value();
    }

    // An empty label that only holds room in its row: hidden, keeping that room, so that a screen
    // reader walking a list of items does not meet three empty labels in each.
    static QLabel* makeSpacer(QWidget* parent, const char* name)
    {
        auto* label = new QLabel(parent);
        label->setObjectName(QString::fromUtf8(name));
        QSizePolicy policy = label->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
        label->hide();
        return label;
    }

    static QToolButton* makeButton(QWidget* parent, const char* name, const char* icon, const char* tip)
    {
        auto* button = new QToolButton(parent);
        button->setObjectName(QString::fromUtf8(name));
        button->setCursor(QCursor(Qt::PointingHandCursor));
        button->setFocusPolicy(Qt::ClickFocus);
        button->setIcon(sharedIcon(icon));
        button->setToolTip(QString::fromUtf8(tip));
        return button;
    }

    void setupUi(QWidget* BroadcastItem)
    {
        if (BroadcastItem->objectName().isEmpty())
            BroadcastItem->setObjectName(QString::fromUtf8("BroadcastItem"));
        BroadcastItem->resize(311, 114);
        BroadcastItem->setWindowTitle(QString::fromUtf8("Form"));
        BroadcastItem->setMouseTracking(true);
        horizontalLayout_3 = new QHBoxLayout(BroadcastItem);
        horizontalLayout_3->setSpacing(2);
        horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
        const QMargins defaults = horizontalLayout_3->contentsMargins();
        horizontalLayout_3->setContentsMargins(8, 8, 6, defaults.bottom());

        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
        labelHeadPicture = new KOVXU::ClickLabel(BroadcastItem);
        labelHeadPicture->setObjectName(QString::fromUtf8("labelHeadPicture"));
        labelHeadPicture->setFixedSize(QSize(40, 40));
        labelHeadPicture->setCursor(QCursor(Qt::PointingHandCursor));
        labelHeadPicture->setMouseTracking(true);
        verticalLayout->addWidget(labelHeadPicture);
        label_2 = makeSpacer(BroadcastItem, "label_2");
        label_2->setFixedWidth(39);
        verticalLayout->addWidget(label_2);
        horizontalLayout_3->addLayout(verticalLayout);

        verticalLayout_2 = new QVBoxLayout();
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
        const QMargins right = verticalLayout_2->contentsMargins();
        verticalLayout_2->setContentsMargins(right.left(), right.top(), 0, right.bottom());
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        horizontalLayout_2->setContentsMargins(4, 0, 4, 0);
        labelName = new KOVXU::ClickLabel(BroadcastItem);
        labelName->setObjectName(QString::fromUtf8("labelName"));
        labelName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        labelName->setFixedHeight(16);
        labelName->setCursor(QCursor(Qt::PointingHandCursor));
        labelName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A display name is shown as it is typed, never read as markup.
        labelName->setTextFormat(Qt::PlainText);
        horizontalLayout_2->addWidget(labelName);
        toolButtonDelete = nullptr;
        labelTime = new QLabel(BroadcastItem);
        labelTime->setObjectName(QString::fromUtf8("labelTime"));
        labelTime->setAlignment(Qt::AlignRight | Qt::AlignTop);
        horizontalLayout_2->addWidget(labelTime);
        verticalLayout_2->addLayout(horizontalLayout_2);

        verticalLayout_3 = new QVBoxLayout();
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));
        const QMargins texts = verticalLayout_3->contentsMargins();
        verticalLayout_3->setContentsMargins(texts.left(), 0, texts.right(), texts.bottom());
        textBrowserContentEdit = makeBrowser(BroadcastItem, "textBrowserContentEdit");
        verticalLayout_3->addWidget(textBrowserContentEdit);
        horizontalLayout_5 = new QHBoxLayout();
        horizontalLayout_5->setObjectName(QString::fromUtf8("horizontalLayout_5"));
        horizontalLayout_5->setContentsMargins(4, 0, 4, 0);
        textBrowserFrom = nullptr;
        verticalLayout_3->addLayout(horizontalLayout_5);
        verticalLayout_2->addLayout(verticalLayout_3);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setSpacing(10);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        const QMargins bottom = horizontalLayout->contentsMargins();
        horizontalLayout->setContentsMargins(bottom.left(), 0, bottom.right(), bottom.bottom());
        label = makeSpacer(BroadcastItem, "label");
        horizontalLayout->addWidget(label);
        label_3 = makeSpacer(BroadcastItem, "label_3");
        horizontalLayout->addWidget(label_3);
        toolButtonShare = makeButton(BroadcastItem, "toolButtonShare",
                                     ":/MainWindow/Skins_1/Icon/icon_BroadcastShare.png", "分享");
        toolButtonShare->setMinimumHeight(20);
        toolButtonShare->setIconSize(QSize(14, 14));
        horizontalLayout->addWidget(toolButtonShare);
        horizontalLayout_4 = new QHBoxLayout();
        horizontalLayout_4->setSpacing(0);
        horizontalLayout_4->setObjectName(QString::fromUtf8("horizontalLayout_4"));
        toolButtonForward = makeButton(BroadcastItem, "toolButtonForward",
                                       ":/MainWindow/Skins_1/Icon/icon_BroadcastForward.png", "转发");
        toolButtonForward->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        toolButtonForward->setMinimumHeight(20);
        toolButtonForward->setIconSize(QSize(14, 14));
        toolButtonForward->setToolButtonStyle(Qt::ToolButtonIconOnly);
        horizontalLayout_4->addWidget(toolButtonForward);
        labelFoeardCont = new QLabel(BroadcastItem);
        labelFoeardCont->setObjectName(QString::fromUtf8("labelFoeardCont"));
        labelFoeardCont->setMaximumWidth(20);
        horizontalLayout_4->addWidget(labelFoeardCont);
        toolButtonReplay = makeButton(BroadcastItem, "toolButtonReplay",
                                      ":/MainWindow/Skins_1/Icon/icon_BroadcastComment.png", "评论");
        toolButtonReplay->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        toolButtonReplay->setIconSize(QSize(14, 14));
        toolButtonReplay->setToolButtonStyle(Qt::ToolButtonIconOnly);
        horizontalLayout_4->addWidget(toolButtonReplay);
        labelReplyCont = new QLabel(BroadcastItem);
        labelReplyCont->setObjectName(QString::fromUtf8("labelReplyCont"));
        labelReplyCont->setMaximumWidth(20);
        horizontalLayout_4->addWidget(labelReplyCont);
        horizontalLayout->addLayout(horizontalLayout_4);
        verticalLayout_2->addLayout(horizontalLayout);
        horizontalLayout_3->addLayout(verticalLayout_2);

        QMetaObject::connectSlotsByName(BroadcastItem);
    }

    // The delete button beside the name, made hidden.
    QToolButton* makeDeleteButton(QWidget* BroadcastItem)
    {
        toolButtonDelete = makeButton(BroadcastItem, "toolButtonDelete",
                                      ":/MainWindow/Skins_1/Icon/icon_BroadcastDelete.png", "删除");
        toolButtonDelete->setFixedHeight(16);
        toolButtonDelete->hide();
        horizontalLayout_2->insertWidget(horizontalLayout_2->indexOf(labelName) + 1, toolButtonDelete);
        return toolButtonDelete;
    }

    // The origin browser in its indented row, made hidden.
    TextLabel* makeFromBrowser(QWidget* BroadcastItem)
    {
        textBrowserFrom = makeBrowser(BroadcastItem, "textBrowserFrom");
        textBrowserFrom->hide();
        horizontalLayout_5->addWidget(textBrowserFrom);
        return textBrowserFrom;
    }
};

namespace Ui {
class BroadcastItem : public Ui_BroadcastItem
{
};
}  // namespace Ui
