// A contact row of the pickers that choose several contacts: a check box, a small head picture, the
// contact's name and a delete button, placed on its tree item with QTreeWidget::setItemWidget. The
// same row makes the list of chosen contacts beside the tree; there the check box is hidden and the
// delete button and a light background show while the mouse is over the row.
//
// A check change is offered to the owner first (sl_stateChanged with a consent flag); a refused
// change is undone 100 milliseconds later, and that undoing is not offered again.
#pragma once

#include <QtCore/QString>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <any>

class QCheckBox;
class QLabel;
class QToolButton;
class QTreeWidgetItem;

class LinkmanCarItem : public QWidget
{
    Q_OBJECT
public:
    LinkmanCarItem(QTreeWidgetItem* treeItem, QWidget* parent = nullptr);

    // The friend form: the summary's head picture (GetFacePath, the default head picture when it
    // does not load) at 22 x 22 and its display name (GetShowName) elided to the label. A copy of
    // the summary is kept for friendSummary; any copyable record with those two const getters
    // (the friends logic's friend summary) serves.
    template <class Summary>
    void setFriendSummary(const Summary& summary)
    {
        m_friendSummary = summary;
        showFriend(summary.GetFacePath(), summary.GetShowName());
    }
    // The stored summary, or an empty one when none of that type was given.
    template <class Summary>
    Summary friendSummary() const
    {
        const Summary* stored = std::any_cast<Summary>(&m_friendSummary);
        return stored ? *stored : Summary();
    }

    // The chosen-list forms: no check box, hover on, the picture at 22 x 22 (16 x 16 for the
    // small form) and the text elided to the label.
    void setItemInfo(const QPixmap& picture, const QString& text);
    void setSmallItemInfo(const QPixmap& picture, const QString& text);

    void setItemId(const QString& id) { m_itemId = id; }
    QString itemId() const { return m_itemId; }
    void setChecked(bool checked);
    bool isChecked() const;
    QTreeWidgetItem* treeItem() const { return m_treeItem; }
    // The text as shown, elided when the name was too long.
    QString itemText() const;

signals:
    // The new check state and the owner's consent (true on entry; set false to refuse).
    void sl_stateChanged(LinkmanCarItem* item, int state, bool& consent);
    // The delete button was clicked; both are emitted, in this order.
    void sl_deleteThisItem(LinkmanCarItem* item);
    void sl_deleteGroupItem(LinkmanCarItem* item);

public slots:
    void sl_checkBox(int state);
    void sl_deleteItem();
    void sl_deleteGroupItem();
    void sl_clearCheck();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showText(const QString& text);
    void showFriend(const QString& facePath, const QString& name);
    void showChosen(const QPixmap& picture, const QString& text, int side);
    void showPicture(const QPixmap& picture, int side);

    QCheckBox* m_checkBox;
    QLabel* m_textLabel;
    QString m_fullText;
    QLabel* m_pictureLabel;
    std::any m_friendSummary;
    QToolButton* m_deleteButton;
    bool m_hoverEnabled;
    QString m_itemId;
    QTreeWidgetItem* m_treeItem;
    bool m_suppressNext;
};
