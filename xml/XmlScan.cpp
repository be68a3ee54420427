// Node tokens: the kind of a node is decided by its first characters; each kind has its own end.
// A node that the text ends inside (other than text and whitespace) is malformed and unterminated.
#include "xml/XmlScan.h"

#include <cstdio>

namespace mirelxml {

std::string FormatNodeMessage(const Node& node)
{
    char buf[128];
    if (node.message == MsgIncorrect) {
        std::snprintf(buf, sizeof buf, "Incorrect %s at offset %d", node.what, node.start);
    } else if (node.message == MsgUnterminated) {
        std::snprintf(buf, sizeof buf, "%s at offset %d unterminated", node.what, node.start);
    } else {
        return std::string();
    }
    return buf;
}

}  // namespace mirelxml
