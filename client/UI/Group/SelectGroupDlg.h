// The choice of the enterprise groups a group notice goes to: one tree group and every tree group
// below it that the group manager knows, each with a check box; a removable card per chosen group
// on the right and their count. The ids come back in the order of choosing. A chain of father ids
// that leads back to a group already placed ends there. GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/services/Portal/TreeGroupRecords.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringList>

class LinkmanCarItem;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace KOVXU {

class SelectGroupDlg : public BDialog
{
    Q_OBJECT
public:
    explicit SelectGroupDlg(QWidget* parent = nullptr);

    void SetRootGroupID(const QString& groupId) { m_rootId = groupId; }
    void InitGroupTree();
    QStringList GetSelectedGroupIDs() const;

    QTreeWidget* groupTree() const { return m_groupTree; }
    QTreeWidget* selectedPanel() const { return m_selected; }
    QLabel* countLabel() const { return m_count; }

public slots:
    void GetSelectedItems(QTreeWidgetItem* row, int column);
    void RemoveAndChangeItem(LinkmanCarItem* card);

private:
    QTreeWidgetItem* AddTreeGroupItem(QTreeWidgetItem* parent, const CTreeGroupItem& record);
    void AddChildGroupItems(QTreeWidgetItem* parent, const QString& parentId,
                            const QList<CTreeGroupItem>& records, QSet<QString>* placed);
    void AddSelectItem(const QString& groupId);
    void RemoveSelectItem(const QString& groupId);
    bool IsSelectItemExist(const QString& groupId) const;
    void UncheckGroupItem(const QString& groupId);
    void refreshCount();

    QTreeWidget* m_groupTree;
    QTreeWidget* m_selected;
    QLabel* m_count;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_rootId;
    bool m_notBusy = true;
};

}  // namespace KOVXU
