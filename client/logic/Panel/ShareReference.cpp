/*
 * Turns the text a chat window passes on when a message is shared into a message index. The origin
 * decides between a one-to-one and a group index, and an unmatched origin leaves the target
 * unknown.
 */
#include "client/logic/Panel/ShareReference.h"

#include <QtCore/QStringList>

ShareTarget ParseShareReference(const QString& ref, const QString& origin, bool toBroadcast)
{
    ShareTarget target;
    // Empty parts count: "12;;;;;;bob" gives "12", "" and "bob", so an empty middle field still
    // passes the check below.
    const QStringList fields = ref.split(QStringLiteral(";;;"), Qt::KeepEmptyParts);
    if (fields.size() < 3)
        return target;  // the chat windows always send three fields; anything shorter names nothing
    const QString suffix =
        toBroadcast ? QStringLiteral("_shareToBroadcast") : QStringLiteral("_shareToFriend");
    if (origin == QStringLiteral("chatDlg") + suffix) {
        target.known = true;
        target.index = MakeOneToOneMessageIndex(fields.at(0), fields.at(2));
    } else if (origin == QStringLiteral("grpChatDlg") + suffix) {
        target.known = true;
        target.group = true;
        target.index = MakeGroupMessageIndex(fields.at(0), fields.at(2));
    }
    return target;
}
