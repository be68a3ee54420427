// The send states that a window's status label shows and the feed manager reports: 0 none,
// 1 sending, 2 sent, 3 failed. One definition for both, so that a window can take the feed
// manager's state straight to its label.
#pragma once

namespace eLum {

enum EM_SENDS_STATU { SENDS_NONE = 0, SENDS_SENDING = 1, SENDS_SENT = 2, SENDS_FAILED = 3 };

}  // namespace eLum
