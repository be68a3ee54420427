// Prints element trees as XML text. The printer never invents namespace declarations: a namespace
// is declared only by an element's own xmlns attributes or by the pairs the caller preloads (the
// stream preloads its prefix and default namespace); a name whose namespace has no prefix in scope
// prints bare.
#pragma once

#include <iosfwd>
#include <string>

namespace buzz {

class XmlElement;

class XmlPrinter
{
public:
    // xmlns: count pairs of (prefix, namespace) texts laid out one after the other, in scope for
    // the whole tree; the empty prefix declares the default namespace.
    static void PrintXml(std::ostream* out, const XmlElement* element, const std::string* xmlns, int count);
    // The same, appending to a text.
    static void PrintXml(std::string* out, const XmlElement* element, const std::string* xmlns, int count);
};

}  // namespace buzz
