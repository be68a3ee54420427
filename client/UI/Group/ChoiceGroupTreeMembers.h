// The member picker of the enterprise tree groups: the contact picker's friends and chosen list,
// and a search for any user on the server by account (3 to 11 digits, the first not 0) or by
// nickname, whose results are ticked in a paged result dialog and join the chosen list. Only the
// answer to the search this picker started opens its result dialog.
#pragma once

#include "client/UI/Group/ChoiceGroupMembers.h"

namespace KOVXU {

class ChoiceGroupTreeMembers : public ChoiceGroupMembers
{
    Q_OBJECT
public:
    explicit ChoiceGroupTreeMembers(QWidget* parent);
    // The integer is not used; nothing is loaded.
    ChoiceGroupTreeMembers(QWidget* parent, int);

    void setUsedType(int type) override;
    void setShowType(bool keep) { setKeepOnClose(keep); }
    QList<CFriendSummary> getSelectFriend() const { return getSelectedMembers(); }
    bool searchPending() const { return m_bSearchPending; }

public slots:
    void slot_FindFriend();
    void onSearchFriendsResult(const CFriendMap& users, int code);

private:
    bool m_bSearchPending = false;
};

}  // namespace KOVXU
