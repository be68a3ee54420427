/*
 * Defines the views' virtual destructors in one place, so that deleting through a view pointer
 * also destroys the implementing window class.
 */
#include "client/logic/Notify/PendingEventViews.h"

ChatWindowView::~ChatWindowView() = default;
GroupChatWindowView::~GroupChatWindowView() = default;
FriendsTabView::~FriendsTabView() = default;
GroupListView::~GroupListView() = default;
GroupTabView::~GroupTabView() = default;
RecentTabView::~RecentTabView() = default;
MessageBoxView::~MessageBoxView() = default;
TrayView::~TrayView() = default;
MainWindowView::~MainWindowView() = default;
