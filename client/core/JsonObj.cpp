/*
 * Neutral defaults, so a derived class overrides only the direction it needs.
 */
#include "client/core/JsonObj.h"

JsonObj::~JsonObj() = default;

bool JsonObj::parser(const char*)
{
    return true;
}

QString JsonObj::coder()
{
    return QString();
}
