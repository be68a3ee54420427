#include "client/logic/Message/GroupMemberNames.h"

GroupMemberNames::~GroupMemberNames() = default;
