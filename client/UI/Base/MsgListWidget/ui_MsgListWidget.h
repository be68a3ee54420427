// Form of the message view: one web view filling the widget.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QUrl>
#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QWidget>

// Builds the form inside a widget supplied by the caller. The layout and web view become children
// of that widget, which deletes them, and the pointers are not valid until setupUi has run.
class Ui_MsgListWidget
{
public:
    QHBoxLayout* horizontalLayout;
    QWebView* webView;

    void setupUi(QWidget* MsgListWidget)
    {
        // A name the creator has already given is kept, so style sheets and look-ups by that name
        // go on working.
        if (MsgListWidget->objectName().isEmpty())
            MsgListWidget->setObjectName(QString::fromUtf8("MsgListWidget"));
        MsgListWidget->resize(425, 349);
        MsgListWidget->setContextMenuPolicy(Qt::DefaultContextMenu);
        horizontalLayout = new QHBoxLayout(MsgListWidget);
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        webView = new QWebView(MsgListWidget);
        webView->setObjectName(QString::fromUtf8("webView"));
        // Leaves context menu requests to the parent widget, whose default policy delivers them to
        // its contextMenuEvent.
        webView->setContextMenuPolicy(Qt::NoContextMenu);
        webView->setStyleSheet(QString::fromUtf8("background:transparent;"));
        horizontalLayout->addWidget(webView);
        retranslateUi(MsgListWidget);
        // Matches slots to children by object name, so it has to follow the setObjectName calls.
        QMetaObject::connectSlotsByName(MsgListWidget);
    }

    void retranslateUi(QWidget* MsgListWidget)
    {
        MsgListWidget->setWindowTitle(QCoreApplication::translate("MsgListWidget", "MessageListWidget"));
    }
};

namespace Ui {
class MsgListWidget : public Ui_MsgListWidget
{
};
}  // namespace Ui
