// Shared helper of the XML document class tests.
#pragma once

#include "xml/CXML.h"

#include <string>

namespace xmltest {

// Walks every element in document order (through a copy, so the caller's positions stay) and
// lists nesting depth, markup and data. Two documents with the same text and consistent records
// give the same listing, so an edited document is compared with a fresh parse of its text.
inline std::string Dump(const CXML& doc)
{
    CXML x(doc);
    x.ResetPos();
    std::string out;
    int depth = 0;
    for (;;) {
        if (x.FindElem()) {
            out += std::to_string(depth) + ' ' + x.GetSubDoc() + " | " + x.GetData() + '\n';
            x.IntoElem();
            ++depth;
        } else if (x.OutOfElem()) {
            --depth;
        } else {
            break;
        }
    }
    return out;
}

inline std::string DumpOfText(const std::string& text)
{
    CXML fresh(text.c_str());
    return Dump(fresh);
}

}  // namespace xmltest
