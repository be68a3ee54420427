// The group windows that the find dialog opens for a found group and that belong to the group UI:
// the search-result view of the group details dialog, and the join request dialog. The dialog asks
// for them through one replaceable object; each answer is a window of that kind, or null while
// the program has none (the dialog then opens nothing).
#pragma once

#include "client/logic/Group/GroupAdapter.h"

#include <QtCore/QString>

class QWidget;

namespace KOVXU {

class FindFriendWindows
{
public:
    virtual ~FindFriendWindows();

    // The object in use, which the program's wiring installs (a window that finds none stops
    // the program). The caller keeps ownership of what it sets; null removes it.
    static FindFriendWindows* instance();
    static void setInstance(FindFriendWindows* windows);

    // A new group details dialog showing a found group in its search-result view (apply mode 1,
    // not editable), not shown; it has the signal signalAskEnterGroup(QStringList) with the group
    // id and the owner id.
    virtual QWidget* CreateSearchedGroupDlg(const GroupSearchItem& item);
    // Gives a details dialog made above a changed group record (its logo).
    virtual void SetGroupLogo(QWidget* details, const CGroupDetail& group);
    // The prompt of a join request dialog: the group by its name, or by its id when it has none.
    static QString JoinRequestPrompt(const QString& groupName, const QString& groupId);
    // A new join request dialog of a fixed group, a child of parent, with its prompt and creator
    // text, not shown.
    virtual QWidget* CreateJoinRequestDlg(QWidget* parent, const QString& groupId, const QString& prompt,
                                          const QString& creator);
};

}  // namespace KOVXU
