// The records the pending events read: the friend logic's own summary and friend notices (the
// friend manager's records), and the group logic's summary, detail and member records. The notices
// pass the records on to the lists unchanged.
#pragma once

#include "client/api/PresenceApi.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Group/GroupRecords.h"
