// Writing the friend list and friends' profiles into the user database.
#include "client/logic/Friend/CFriendMgr.h"
