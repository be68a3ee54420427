/*
 * Supplies the do-nothing defaults that a message class keeps until it overrides them.
 */
#include "client/core/XmlObj.h"

XmlObj::~XmlObj() = default;

bool XmlObj::parser(const char*)
{
    return true;
}

const char* XmlObj::coder(int* length)
{
    if (length)
        *length = 0;
    return nullptr;
}

QString XmlObj::coder()
{
    return QString();
}
