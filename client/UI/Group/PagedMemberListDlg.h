// The paged member lists: one list of people shown a page at a time with "上页" and "下页" links,
// "确定" and "取消". DelMemberListDlg ticks the ordinary members of a group to remove (10 a page),
// TransferGroupDlg picks the one member who becomes the new owner (10 a page, owner and
// administrators counted but not shown, "确定" only after a click, refreshed by the group
// manager's member answers), SearchMemberListDlg ticks people among a user search's results
// (7 a page). The openers run them modally and read the choice after "确定". GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Group/GroupRecords.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace KOVXU {

class ClickLabel;

// One person of a list: the user id, the name to show, the head picture file, whether the person
// gets a row (the transfer list counts owner and administrators without showing them).
struct PagedPerson
{
    QString userId;
    QString name;
    QString face;
    bool shown = true;
};

class PagedMemberListDlg : public BDialog
{
    Q_OBJECT
public:
    // The list as built and the page on view (1 for the first).
    const QList<PagedPerson>& people() const { return m_people; }
    int pageNumber() const { return m_page; }
    QTreeWidget* tree() const { return m_tree; }
    ClickLabel* prevLink() const { return m_prev; }
    ClickLabel* nextLink() const { return m_next; }
    QToolButton* okButton() const { return m_ok; }

    // Builds the list from its source and draws page 1.
    void initMemberList();

public slots:
    void clicklabelPrevGroupButton();
    void clicklabelNextGroupButton();

protected:
    PagedMemberListDlg(QWidget* parent, int rowsPerPage, bool radio, const QString& title,
                       const QString& heading);

    // The people of the source, in user-id order.
    virtual QList<PagedPerson> buildList() = 0;
    // Whether the person is among the chosen ones (ticked, or the transfer's choice).
    virtual bool isChosen(const QString& userId) const = 0;
    // A name for a member without one on pages drawn by initMemberList.
    virtual QString fallbackName(const PagedPerson& person) const { return person.userId; }

    void drawRows(int start, int end, bool firstFill);
    QString picturePath(const QString& face) const;

    QTreeWidget* m_tree;
    ClickLabel* m_prev;
    ClickLabel* m_next;
    QToolButton* m_ok;
    QToolButton* m_cancel;
    QList<PagedPerson> m_people;
    int m_rowsPerPage;
    bool m_radio;
    int m_page = 1;
    bool m_notBusy = true;
};

// Members of a group that may be removed: neither the owner nor administrators.
class DelMemberListDlg : public PagedMemberListDlg
{
    Q_OBJECT
public:
    explicit DelMemberListDlg(QWidget* parent = nullptr);
    void setGroupID(const QString& groupId) { m_groupId = groupId; }
    QStringList getSelectedIDs() const { return m_chosen; }

public slots:
    void SLOT_GetSelectedID(QTreeWidgetItem* item, int column);

protected:
    QList<PagedPerson> buildList() override;
    bool isChosen(const QString& userId) const override;
    QString fallbackName(const PagedPerson& person) const override;

private:
    QString m_groupId;
    QStringList m_chosen;
};

// The member who becomes the group's new owner.
class TransferGroupDlg : public PagedMemberListDlg
{
    Q_OBJECT
public:
    explicit TransferGroupDlg(QWidget* parent = nullptr);
    void setGroupID(const QString& groupId) { m_groupId = groupId; }
    QString getSelectedID() const { return m_chosen; }

public slots:
    void SLOT_SetItemIcon(QTreeWidgetItem* item, int column);
    // A member-list answer: refills the list when it is for this group and without error.
    void GetMemberData(const QString& groupId, int errorCode, const QString& reason);

protected:
    QList<PagedPerson> buildList() override;
    bool isChosen(const QString& userId) const override;
    QString fallbackName(const PagedPerson& person) const override;

private:
    QString m_groupId;
    QString m_chosen;
};

// People ticked among the results of a user search.
class SearchMemberListDlg : public PagedMemberListDlg
{
    Q_OBJECT
public:
    explicit SearchMemberListDlg(QWidget* parent = nullptr);
    void setSearchResult(const CFriendMap& users) { m_users = users; }
    QList<CFriendSummary> getSelectedMembers() const { return m_chosen; }

public slots:
    void SLOT_GetSelectedID(QTreeWidgetItem* item, int column);

protected:
    QList<PagedPerson> buildList() override;
    bool isChosen(const QString& userId) const override;

private:
    CFriendMap m_users;
    QList<CFriendSummary> m_chosen;
};

}  // namespace KOVXU
