// The message shown for a failed address-book answer of the friends logic (the remark edit's, say):
// network trouble below 0, a client fault, a busy server, or the null text (nothing to show) for
// codes without a message.
#pragma once

#include <QtCore/QString>

QString FriendResultText(int code);
