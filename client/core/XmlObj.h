// Base of the message objects coded to or parsed from XML text: answer objects override parser,
// request objects one of the coder forms.
#pragma once

#include <QtCore/QString>

class XmlObj
{
public:
    virtual ~XmlObj();

    // Fills the object from the text; the base reads nothing and returns true.
    virtual bool parser(const char* text);
    // Byte form of the object and its length; the base gives null and length 0.
    virtual const char* coder(int* length);
    // Text form of the object; the base gives the empty text.
    virtual QString coder();
};
