// Reading one node token of an XML text: the lexical layer under the parser and under the text
// reader of CXML. Internal to the library.
#pragma once

#include <string>

namespace mirelxml {

enum NodeKind {
    NodeEndOfText,
    NodeMalformed,
    NodeEndTag,
    NodeStartTag,
    NodeText,
    NodeWhitespace,
    NodeCData,
    NodeProcessingInstruction,
    NodeComment,
    NodeDoctype,
};

// Which message a malformed node carries; the texts are built by FormatNodeMessage.
enum NodeMessage {
    MsgNone,
    MsgIncorrect,     // "Incorrect %s at offset %d"
    MsgUnterminated,  // "%s at offset %d unterminated"
};

struct Node
{
    NodeKind kind = NodeEndOfText;
    int start = 0;
    int length = 0;
    bool emptyElement = false;  // a start tag ending in "/>"
    NodeMessage message = MsgNone;
    const char* what = nullptr;  // the %s of the message
};

// Reads the node that starts at `start` of `text` (of `len` bytes).
Node ScanNode(const char* text, int len, int start);

// The diagnostic text of a malformed node.
std::string FormatNodeMessage(const Node& node);

// Length of the name that starts at `from`: up to a space, tab, LF, CR, '/' or '>' (the rule for
// start-tag and end-tag names in the parser).
inline int ScanTagNameLength(const char* text, int len, int from)
{
    int i = from;
    while (i < len) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>') {
            break;
        }
        ++i;
    }
    return i - from;
}

}  // namespace mirelxml
