// The page bridge is header-only; this file gives it a translation unit for the meta-object code.
#include "client/UI/Base/MsgListWidget/MessageObject.h"
