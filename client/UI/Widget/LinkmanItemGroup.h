// A section header row of the contact pickers (a friend group, an address-book group): a check box
// that can show a partial state, an expand/collapse arrow, the section's name and a number label
// free for the owner. A click opens or closes the section's tree item. Like the contact row, a
// check change is offered to the owner first and a refused one is undone 100 milliseconds later.
#pragma once

#include <QtWidgets/QWidget>

class QCheckBox;
class QLabel;
class QTreeWidgetItem;

class LinkmanItemGroup : public QWidget
{
    Q_OBJECT
public:
    LinkmanItemGroup(QTreeWidgetItem* treeItem, QWidget* parent = nullptr);

    void setText(const QString& text);
    // 0 unchecked, 1 partially checked, 2 checked; other values are ignored.
    void setCheckState(int state);
    int checkState() const;
    QTreeWidgetItem* treeItem() const { return m_treeItem; }
    // The number label (a count the owner shows).
    QLabel* numberLabel() const { return m_numberLabel; }
    bool isExpanded() const { return m_expanded; }
    void setExpandable(bool expandable) { m_expandable = expandable; }

signals:
    // The new check state (0 or 2) and the owner's consent (true on entry; set false to refuse).
    void sl_ToolChecked(LinkmanItemGroup* group, int state, bool& consent);

public slots:
    // Opens or closes the section.
    void sl_clicked();
    void sl_checkedGroup(int state);
    void sl_clearCheck();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCheckBox* m_checkBox;
    QLabel* m_arrowLabel;
    QLabel* m_nameLabel;
    QLabel* m_numberLabel;
    QTreeWidgetItem* m_treeItem;
    bool m_expanded;
    bool m_expandable;
    bool m_suppressNext;
};
