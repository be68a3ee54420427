// Base of the address-book request and answer objects, which travel as JSON text.
#pragma once

#include <QtCore/QString>

class JsonObj
{
public:
    virtual ~JsonObj();

    // Fills the object from the JSON text; the base reads nothing and returns true.
    virtual bool parser(const char* text);
    // JSON text of the object; the base gives the empty text.
    virtual QString coder();
};
