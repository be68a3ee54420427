// The message box: a small frameless popup near the tray with one entry per pending peer or
// notice (picture, name, count), titled "消息盒子(%1)" with its number of entries. A double-click
// on an entry asks for that event; "查看全部" opens every event, "取消闪烁" stops the tray's
// flashing. The main window shows and hides it as the mouse rests on the tray icon.
#pragma once

#include "client/logic/Notify/PendingEventViews.h"

#include <QtWidgets/QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace KOVXU {

class NoticeListWidget : public QWidget, public MessageBoxView
{
    Q_OBJECT
public:
    explicit NoticeListWidget(QWidget* parent = nullptr);

    void InsertNoticeItem(const NoticeItemInfo& item) override;
    void SetMsgNum(const QString& id, const QString& count, int type) override;
    void RemoveNoticeItem(const QString& id, int type) override;
    int itemCount() const override;

    // The entry of (id, type) as it is shown: "name" or "name(N条)"; empty when there is none.
    QString entryText(const QString& id, int type) const;
    QString title() const;
    QListWidget* list() const { return m_list; }
    QPushButton* openAllButton() const { return m_openAll; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void signalMsgBoxPopUp(const QString& id, int type);
    void signalOpenAll(int count);
    void signalCancelFlicker();

private slots:
    void onItemDoubleClicked(QListWidgetItem* item);
    void onOpenAll();

private:
    QListWidgetItem* find(const QString& id, int type) const;
    void refresh(QListWidgetItem* item);
    void updateTitle();

    QLabel* m_title;
    QListWidget* m_list;
    QPushButton* m_openAll;
    QPushButton* m_cancel;
};

}  // namespace KOVXU
